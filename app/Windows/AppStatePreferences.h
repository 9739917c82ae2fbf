#pragma once
// The preferences' view of the real coordinator. The coordinator keeps the
// preferences window for its whole life, so it outlives this adapter.

#include "app/Windows/PreferencesCoordinator.h"

namespace tolvane {

class AppState;

class AppStatePreferences final : public PreferencesCoordinator {
public:
  explicit AppStatePreferences(AppState& appState) : app_(appState) {}

  AppSettings& settings() override;
  platform::ChangeNotifier& objectWillChange() override;
  const EngineState& state() const override;
  std::optional<double> downloadProgress() const override;
  const std::vector<std::string>& droppedVocabularyTerms() const override;
  bool isInstalled(TranscriptionModel model) override;
  int approxSizeMB(TranscriptionModel model) const override;
  std::optional<RecognitionTimes::Median> recognitionTime(TranscriptionModel model) const override;
  void downloadModel(TranscriptionModel model) override;
  void cleanupSettingChanged() override;
  void hudDisplayModeChanged() override;
  void pauseHotkeyForRecording() override;
  void reloadHotkey() override;
  void previewFailureNotice() override;
  void tryThrow() override;

private:
  AppState& app_;
};

}  // namespace tolvane

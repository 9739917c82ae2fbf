#pragma once
// The preferences' coordinator as a double: a real settings record over an
// in-memory store, published state the test sets, an install table, and a
// log of the commands the sections call.

#include "app/Core/AppSettings.h"
#include "app/Windows/PreferencesCoordinator.h"
#include "platform/defaults/UserDefaults.h"
#include "tests/support/TestEnvironment.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace tolvane::test {

class ScriptedPreferencesCoordinator final : public PreferencesCoordinator {
public:
  explicit ScriptedPreferencesCoordinator(platform::AudioInput* audioInput = nullptr)
      : record(services(audioInput)) {}

  AppSettings::Services services(platform::AudioInput* audioInput = nullptr) {
    return AppSettings::Services{defaults, audioInput, [] { return std::vector<std::string>{"en"}; },
                                 folder.path()};
  }
  // The record as the next launch would load it.
  std::shared_ptr<AppSettings> reloaded() { return AppSettings::load(services()); }

  AppSettings& settings() override { return record; }
  platform::ChangeNotifier& objectWillChange() override { return willChange; }
  const EngineState& state() const override { return engineState; }
  std::optional<double> downloadProgress() const override { return progress; }
  const std::vector<std::string>& droppedVocabularyTerms() const override { return dropped; }
  bool isInstalled(TranscriptionModel model) override { return installed.contains(std::string(model.id())); }
  int approxSizeMB(TranscriptionModel model) const override {
    const int sizes[] = {469, 141, 466, 1530, 1620};
    return sizes[static_cast<int>(model.value())];
  }
  std::optional<RecognitionTimes::Median> recognitionTime(TranscriptionModel model) const override {
    return RecognitionTimes::median(defaults, model);
  }
  void downloadModel(TranscriptionModel model) override { log.push_back("download " + std::string(model.id())); }
  void cleanupSettingChanged() override {
    log.push_back(std::string("cleanupSettingChanged ") + (record.cleanupEnabled.get() ? "on" : "off"));
  }
  void hudDisplayModeChanged() override { log.push_back("hudDisplayModeChanged"); }
  void pauseHotkeyForRecording() override {
    log.push_back("pause");
    if (onPause) onPause();
  }
  void reloadHotkey() override {
    log.push_back("reload");
    if (onReload) onReload();
  }
  void previewFailureNotice() override { log.push_back("previewFailureNotice"); }
  void tryThrow() override { log.push_back("tryThrow"); }

  // Publishes a new value as the coordinator does: announced, then stored.
  void setProgress(std::optional<double> value) {
    willChange.send();
    progress = value;
  }
  void setDropped(std::vector<std::string> terms) {
    willChange.send();
    dropped = std::move(terms);
  }

  platform::InMemoryUserDefaults defaults;
  TemporaryFolder folder;
  AppSettings record;
  platform::ChangeNotifier willChange;
  EngineState engineState = EngineState::idle();
  std::optional<double> progress;
  std::vector<std::string> dropped;
  std::set<std::string> installed;
  std::vector<std::string> log;
  // Run after the hotkey commands are logged (a test's real hotkey manager).
  std::function<void()> onPause;
  std::function<void()> onReload;
};

}  // namespace tolvane::test

#pragma once
// What the preferences window asks of the dictation coordinator: the shared
// settings record, the published state the sections show (dictation state,
// speech-model download, dropped dictionary terms), the model store's install
// state, the recognition times measured here, and the coordinator's commands.
// AppStatePreferences serves it over AppState; tests serve it with a double.
// Main thread only.

#include "app/Core/EngineState.h"
#include "app/Core/RecognitionTimes.h"
#include "app/Models/TranscriptionModel.h"
#include "platform/core/Published.h"

#include <optional>
#include <string>
#include <vector>

namespace tolvane {

class AppSettings;

class PreferencesCoordinator {
public:
  virtual ~PreferencesCoordinator() = default;

  virtual AppSettings& settings() = 0;
  // Fires before any of the coordinator's published values changes.
  virtual platform::ChangeNotifier& objectWillChange() = 0;

  virtual const EngineState& state() const = 0;
  virtual std::optional<double> downloadProgress() const = 0;
  virtual const std::vector<std::string>& droppedVocabularyTerms() const = 0;

  virtual bool isInstalled(TranscriptionModel model) = 0;
  virtual int approxSizeMB(TranscriptionModel model) const = 0;
  // How long the user's own dictations with `model` took here, if any.
  virtual std::optional<RecognitionTimes::Median> recognitionTime(TranscriptionModel model) const = 0;

  virtual void downloadModel(TranscriptionModel model) = 0;
  virtual void cleanupSettingChanged() = 0;
  virtual void hudDisplayModeChanged() = 0;
  virtual void pauseHotkeyForRecording() = 0;
  virtual void reloadHotkey() = 0;
  virtual void previewFailureNotice() = 0;
  virtual void tryThrow() = 0;
};

}  // namespace tolvane

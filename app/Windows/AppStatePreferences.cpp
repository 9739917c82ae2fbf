/*
 * Forwards each call of the preferences' coordinator interface to the one AppState it wraps.
 * Readers unwrap AppState's observable values with get(), model questions go through its model
 * store, and actions go to the AppState method of the same name. Nothing is cached, so each read
 * shows the coordinator's current value.
 */
#include "app/Windows/AppStatePreferences.h"

#include "app/Core/AppState.h"

namespace tolvane {

AppSettings& AppStatePreferences::settings() { return app_.settings(); }
platform::ChangeNotifier& AppStatePreferences::objectWillChange() { return app_.objectWillChange; }
const EngineState& AppStatePreferences::state() const { return app_.state().get(); }
std::optional<double> AppStatePreferences::downloadProgress() const { return app_.downloadProgress.get(); }
const std::vector<std::string>& AppStatePreferences::droppedVocabularyTerms() const {
  return app_.droppedVocabularyTerms.get();
}
bool AppStatePreferences::isInstalled(TranscriptionModel model) { return app_.models().isInstalled(model); }
std::optional<RecognitionTimes::Median> AppStatePreferences::recognitionTime(TranscriptionModel model) const {
  return app_.recognitionTime(model);
}
int AppStatePreferences::approxSizeMB(TranscriptionModel model) const { return app_.models().approxSizeMB(model); }
void AppStatePreferences::downloadModel(TranscriptionModel model) { app_.downloadModel(model); }
// The sections store and save the setting before sending this notice, so AppState sees the new
// value when it reacts.
void AppStatePreferences::cleanupSettingChanged() { app_.cleanupSettingChanged(); }
void AppStatePreferences::hudDisplayModeChanged() { app_.hudDisplayModeChanged(); }
void AppStatePreferences::pauseHotkeyForRecording() { app_.pauseHotkeyForRecording(); }
void AppStatePreferences::reloadHotkey() { app_.reloadHotkey(); }
void AppStatePreferences::previewFailureNotice() { app_.previewFailureNotice(); }
void AppStatePreferences::tryThrow() { app_.tryThrow(); }

}  // namespace tolvane

#pragma once
// The part of a user interface still made of logging stand-ins (see
// LoggingOverlays.h and LoggingWindows.h): the overlays and the preferences
// window, and alerts that are logged and answered with their default button.
// The warm-up and permissions windows are left to the interface built on it.

#include "app/Core/UserInterface.h"

namespace tolvane {

class LoggingUserInterface : public UserInterface {
public:
  std::unique_ptr<HUDController> makeHUD(AppSettings& settings) override;
  std::unique_ptr<TranscriptPanelController> makeTranscriptPanel(AppSettings& settings) override;
  std::unique_ptr<ErrorToastController> makeErrorToast(AppSettings& settings) override;
  std::unique_ptr<ThrowController> makeThrow(AppSettings& settings) override;
  std::unique_ptr<PreferencesController> makePreferences(std::weak_ptr<AppState> appState) override;
  std::size_t runAlert(const Alert& alert) override;
};

}  // namespace tolvane

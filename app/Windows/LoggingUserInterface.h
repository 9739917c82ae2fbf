#pragma once
// A user interface of logging overlays and windows (see LoggingOverlays.h and
// LoggingWindows.h) whose alerts are logged and answered with their default
// button. Stands in until the drawn overlays and the windows exist.

#include "app/Core/UserInterface.h"

namespace tolvane {

class LoggingUserInterface : public UserInterface {
public:
  std::unique_ptr<HUDController> makeHUD(AppSettings& settings) override;
  std::unique_ptr<TranscriptPanelController> makeTranscriptPanel(AppSettings& settings) override;
  std::unique_ptr<ErrorToastController> makeErrorToast(AppSettings& settings) override;
  std::unique_ptr<ThrowController> makeThrow(AppSettings& settings) override;
  std::unique_ptr<LaunchWindowController> makeLaunchWindow() override;
  std::unique_ptr<OnboardingController> makeOnboarding(PermissionsManager& permissions, AppSettings& settings) override;
  std::unique_ptr<PreferencesController> makePreferences(std::weak_ptr<AppState> appState) override;
  std::size_t runAlert(const Alert& alert) override;
};

}  // namespace tolvane

#pragma once
// What the coordinator needs of the user interface: the overlays and windows
// it creates (each over the shared settings record, the permissions or the
// coordinator itself), and modal alerts. The coordinator holds what it makes.
// Main thread only.

#include "app/Overlays/ErrorToastController.h"
#include "app/Overlays/HUDController.h"
#include "app/Overlays/ThrowController.h"
#include "app/Overlays/TranscriptPanelController.h"
#include "app/Windows/LaunchWindowController.h"
#include "app/Windows/OnboardingController.h"
#include "app/Windows/PreferencesController.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace tolvane {

class AppSettings;
class AppState;
class PermissionsManager;

// A modal alert. The first button is the default (Return), the last one is
// chosen by Escape.
struct Alert {
  enum class Style { informational, warning, critical };
  Style style = Style::informational;
  std::string messageText;
  std::string informativeText;
  std::vector<std::string> buttons;

  bool operator==(const Alert&) const = default;
};

class UserInterface {
public:
  virtual ~UserInterface() = default;

  // `settings` outlives what is made over it.
  virtual std::unique_ptr<HUDController> makeHUD(AppSettings& settings) = 0;
  virtual std::unique_ptr<TranscriptPanelController> makeTranscriptPanel(AppSettings& settings) = 0;
  virtual std::unique_ptr<ErrorToastController> makeErrorToast(AppSettings& settings) = 0;
  virtual std::unique_ptr<ThrowController> makeThrow(AppSettings& settings) = 0;

  virtual std::unique_ptr<LaunchWindowController> makeLaunchWindow() = 0;
  // `permissions` and `settings` (the hold binding the window names) outlive the window.
  virtual std::unique_ptr<OnboardingController> makeOnboarding(PermissionsManager& permissions,
                                                               AppSettings& settings) = 0;
  virtual std::unique_ptr<PreferencesController> makePreferences(std::weak_ptr<AppState> appState) = 0;

  // Brings the application to the front, runs `alert` modally and returns the
  // index of the chosen button.
  virtual std::size_t runAlert(const Alert& alert) = 0;
};

}  // namespace tolvane

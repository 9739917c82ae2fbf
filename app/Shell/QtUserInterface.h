#pragma once
// The user interface of the Linux application: the HUD, the live transcript
// panel, the failure notice and the throw drawn on overlay panels; the
// warm-up card, the permissions window and the preferences drawn in glass;
// alerts are Qt message boxes, and the kit's
// updater presents its notice through them. It also keeps the process's one
// catalog window, and is the relocation guard's host. Main thread only; needs
// the QApplication.

#include "app/Core/AppRelocation.h"
#include "app/Overlays/OverlayServices.h"
#include "app/Windows/LoggingUserInterface.h"

#include <memory>
#include <string>

namespace platform {
class Appearance;
class MainLoop;
class Permissions;
class Workspace;
}  // namespace platform

namespace tolvane {

namespace kit {
class TolvaneCatalog;
}

class QtUserInterface final : public LoggingUserInterface, public RelocationHost {
public:
  static constexpr const char* updateNoticeButton = "OK";

  // Every reference must outlive the interface and what it makes.
  // `fnKeyName`: the key that stands for fn on this desktop ("Right Ctrl").
  // `fnKeysymName`: the X keysym name of that key ("Control_R").
  QtUserInterface(platform::MainLoop& loop, platform::Permissions& permissions, platform::Workspace& workspace,
                  kit::TolvaneCatalog& catalog, std::string fnKeyName, std::string fnKeysymName);
  ~QtUserInterface() override;

  std::unique_ptr<HUDController> makeHUD(AppSettings& settings) override;
  std::unique_ptr<TranscriptPanelController> makeTranscriptPanel(AppSettings& settings) override;
  std::unique_ptr<ErrorToastController> makeErrorToast(AppSettings& settings) override;
  std::unique_ptr<ThrowController> makeThrow(AppSettings& settings) override;
  std::unique_ptr<LaunchWindowController> makeLaunchWindow() override;
  std::unique_ptr<OnboardingController> makeOnboarding(PermissionsManager& permissions,
                                                       AppSettings& settings) override;
  std::unique_ptr<PreferencesController> makePreferences(std::weak_ptr<AppState> appState) override;
  std::size_t runAlert(const Alert& alert) override;
  std::size_t runModal(const RelocationAlert& alert) override;
  void terminate() override;

  // Opens the catalog window "The Tolvane Line" (one window for the process).
  void showTolvaneLine();
  platform::Appearance& appearance();
  const std::string& fnKeyName() const { return fnKeyName_; }

private:
  struct Desktop;
  OverlayServices overlayServices();
  platform::MainLoop& loop_;
  platform::Permissions& permissions_;
  platform::Workspace& workspace_;
  kit::TolvaneCatalog& catalog_;
  std::string fnKeyName_;
  std::string fnKeysymName_;
  std::unique_ptr<Desktop> desktop_;
};

}  // namespace tolvane

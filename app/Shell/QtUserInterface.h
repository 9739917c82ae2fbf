#pragma once
// The user interface of the Linux application: the HUD, the live transcript
// panel and the failure notice drawn on overlay panels; the throw and the
// windows still log (LoggingUserInterface);
// alerts are Qt message boxes. It is also the relocation guard's host. Main
// thread only; needs the QApplication.

#include "app/Core/AppRelocation.h"
#include "app/Overlays/OverlayServices.h"
#include "app/Windows/LoggingUserInterface.h"

#include <memory>

namespace platform {
class MainLoop;
class Permissions;
}  // namespace platform

namespace tolvane {

class QtUserInterface final : public LoggingUserInterface, public RelocationHost {
public:
  // `loop` and `permissions` must outlive the interface and what it makes.
  QtUserInterface(platform::MainLoop& loop, platform::Permissions& permissions);
  ~QtUserInterface() override;

  std::unique_ptr<HUDController> makeHUD(AppSettings& settings) override;
  std::unique_ptr<TranscriptPanelController> makeTranscriptPanel(AppSettings& settings) override;
  std::unique_ptr<ErrorToastController> makeErrorToast(AppSettings& settings) override;
  std::size_t runAlert(const Alert& alert) override;
  std::size_t runModal(const RelocationAlert& alert) override;
  void terminate() override;

private:
  struct Desktop;
  OverlayServices overlayServices();
  platform::MainLoop& loop_;
  platform::Permissions& permissions_;
  std::unique_ptr<Desktop> desktop_;
};

}  // namespace tolvane

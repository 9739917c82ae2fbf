#pragma once
// The user interface of the Linux application until the drawn overlays and
// the windows exist: logging overlays and windows (LoggingUserInterface),
// with the alerts shown as Qt message boxes. It is also the relocation
// guard's host. Main thread only; needs the QApplication.

#include "app/Core/AppRelocation.h"
#include "app/Windows/LoggingUserInterface.h"

namespace tolvane {

class QtUserInterface final : public LoggingUserInterface, public RelocationHost {
public:
  std::size_t runAlert(const Alert& alert) override;
  std::size_t runModal(const RelocationAlert& alert) override;
  void terminate() override;
};

}  // namespace tolvane

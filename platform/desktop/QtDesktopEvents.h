#pragma once
// Desktop events of a Linux desktop: desktop switches from the root window's
// _NET_CURRENT_DESKTOP (EWMH) changing, wakes from logind's PrepareForSleep
// signal ending a sleep (system bus, through QtDBus), screen changes from Qt's
// screen list and each screen's geometry. What the desktop cannot tell (no X
// display, no system bus) simply never fires. Needs a Qt GUI application.
// Main thread only.

#include "platform/desktop/DesktopEvents.h"

#include <memory>
#include <string>

namespace platform {

class QtDesktopEvents final : public DesktopEventHandlers {
public:
  // `display` empty: the DISPLAY variable.
  explicit QtDesktopEvents(std::string display = {});
  ~QtDesktopEvents() override;
  QtDesktopEvents(const QtDesktopEvents&) = delete;
  QtDesktopEvents& operator=(const QtDesktopEvents&) = delete;

private:
  class Sources;
  std::unique_ptr<Sources> sources_;
};

}  // namespace platform

#pragma once
// Global key taps on an X11 display, through the RECORD extension: every key
// press and release the server processes, whichever client has the focus,
// translated to the system's virtual key codes and flag bits.
//
// Linux keyboards have no fn key, so one Linux key stands for it: Right Ctrl
// by default (present on nearly every keyboard and layout, and rarely needed
// as a second Control), or any X keysym name given in the environment
// variable TOLVANE_FN_KEY ("Menu", "Super_R", "Scroll_Lock", …). That key
// then sets the fn bit instead of its own modifier bit.
//
// Keys the reference keyboard lacks get virtualkey::firstUnnamedKeyCode plus
// their X key code. The flags carry the five modifier bits and caps lock;
// modifiers are followed from the key events themselves, so keys already held
// when the tap starts count from their next press. Key repeat arrives as
// further key-down events without key-up events in between, as the system's
// own tap reports it. Keys this process types itself (X11TextInput) are left
// out, see SyntheticKeyEvents.h.

#include "platform/core/MainLoop.h"
#include "platform/keys/KeyEventTap.h"

#include <string>

namespace platform {

class Environment;

class X11KeyEventTaps final : public KeyEventTapFactory {
public:
  static constexpr const char* fnKeyVariable = "TOLVANE_FN_KEY";
  static constexpr const char* defaultFnKey = "Control_R";

  struct Options {
    std::string display;               // empty: the DISPLAY variable
    std::string fnKey = defaultFnKey;  // the X keysym name of the key that stands for fn

    // The default display and the fn key of TOLVANE_FN_KEY when it is set.
    static Options fromEnvironment(const Environment& environment);
  };

  // Events are posted to `loop`, which must outlive every tap.
  X11KeyEventTaps(MainLoop& loop, Options options);

  // Opens its own connections to the display and starts recording before it
  // returns, so a key pressed after this call is seen once the tap is enabled.
  // An unknown fn key name is logged and replaced by the default.
  std::unique_ptr<KeyEventTap> createTap(KeyEventHandler handler) override;

private:
  MainLoop& loop_;
  Options options_;
};

}  // namespace platform

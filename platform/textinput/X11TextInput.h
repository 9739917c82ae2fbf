#pragma once
// Text input on an X11 display through the XTEST extension.
//
// X key events carry key codes, not text, so each character is typed on a
// spare key code (one the keyboard map leaves empty) that is mapped to the
// character's keysym for the purpose, on every shift level, so held Shift
// keys do not change it. Distinct characters get distinct spare key codes
// while enough are free: applications read the keyboard map back some time
// after it changed, and must still find every character they have yet to
// process. The borrowed key codes are given back (mapped to nothing again)
// `restoreDelay` after the last posted text, on the main loop, and when the
// object is destroyed. With caps lock on, some applications type lower-case
// letters as capitals. Line feed and carriage return type Return, tab Tab;
// other control characters are dropped; a lone surrogate types U+FFFD.
//
// Secure input: X11 has no such state. The nearest honest sign is a keyboard
// grab held by another client, which is what password prompts, screen lockers
// and polkit agents take; it is tested by trying to grab the keyboard (and
// releasing it at once). A password field of an ordinary window takes no
// grab and is not detected.

#include "platform/core/MainLoop.h"
#include "platform/textinput/TextInput.h"

#include <memory>
#include <string>

namespace platform {

class X11TextInput final : public TextInput {
public:
  static constexpr Duration restoreDelay = std::chrono::seconds(2);

  // Connects to `display` (empty: the DISPLAY variable). A failed connection
  // or a server without XTEST is logged; posts then fail. `loop` runs the
  // restore timer and must outlive this object.
  X11TextInput(MainLoop& loop, const std::string& display = {});
  ~X11TextInput() override;

  bool isConnected() const;

  bool postUnicodeString(std::u16string_view chunk) override;
  bool isSecureInputEnabled() const override;

  // Key codes of the server's keyboard map that carry no keysym now.
  int spareKeycodeCount() const;

private:
  struct Connection;
  void scheduleRestore();
  void restoreKeyboardMap();

  MainLoop& loop_;
  std::unique_ptr<Connection> connection_;
  MainLoop::TimerId restoreTimer_ = 0;
};

}  // namespace platform

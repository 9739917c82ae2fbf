#pragma once
// Text input on an X11 display through the XTEST extension.
//
// X key events carry key codes, not text. A character the user's layout
// types on a key of its own (unshifted or with Shift, in the first layout
// group) is typed on that key, when no modifier is held or locked but Num
// Lock. Every other character is typed on a spare key code (one the keyboard
// map leaves empty) borrowed for it: mapped to the character's keysym on
// both shift levels, so a held Shift does not change it; with caps lock on,
// some applications type its lower-case letters as capitals.
//
// Applications read the keyboard map back some time after it changed, and
// must then still find the characters of the key events they have yet to
// process. So distinct characters get distinct borrowed key codes, a key code
// keeps its character until it is given back or another character needs it,
// and one is taken
// from a character typed less than 100 ms ago only after waiting out the
// rest of that time (texts with more distinct unmapped characters than the
// map has spare key codes, e.g. long Chinese or Japanese dictations, are
// typed a little slower). The borrowed key codes are given back (mapped to
// nothing again) `restoreDelay` after the last posted text, on the main loop,
// and when the object is destroyed.
//
// Line feed and carriage return type Return, tab Tab; other control
// characters are dropped; a lone surrogate types U+FFFD.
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

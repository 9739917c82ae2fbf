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
// Applications turn a key code into a character when they get to its event,
// reading the keyboard map as the server holds it by then. So distinct
// characters get distinct borrowed key codes (every key code the map leaves
// empty is used, the least recently used first), a key code keeps its
// character until it is given back or another character needs it, and it is
// given another character, or given back, only once the application has read
// every key typed on it: it answered a ping sent after the last of them, or,
// for an application that answers no pings, 2 s have passed since
// (X11ReadReceipts). Typing waits for that rather than remap early; it stops
// waiting only for an application that has answered nothing for 10 s.
//
// Speed: a text with no more distinct borrowed characters than spare key
// codes (Xvfb's default map leaves 19) never waits. Beyond that, e.g. long
// Chinese or Japanese dictations, typing runs one map's worth of characters
// ahead of the application: as fast as it reads when it answers pings (a Qt
// line edit takes a 43-character Japanese sentence of 37 distinct characters
// in well under a second), and at most one map's worth of new characters per
// 2 s when it does not (about 10 characters a second with 19 spare key codes).
//
// The borrowed key codes are given back (mapped to nothing again) from
// `restoreDelay` after the last posted text on, once read, on the main loop,
// and all at once when the object is destroyed.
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

  MainLoop& loop_;
  std::unique_ptr<Connection> connection_;
  MainLoop::TimerId restoreTimer_ = 0;
};

}  // namespace platform

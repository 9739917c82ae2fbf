#include "platform/keys/X11KeyNaming.h"

#include "platform/keys/KeyEvent.h"
#include "platform/keys/VirtualKeyCodes.h"
#include "platform/keys/X11KeysymTranslation.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace platform {

NamedKey nameX11Key(std::uint32_t unshiftedKeysym, unsigned keycode, std::uint32_t fnKeysym) {
  if (unshiftedKeysym != 0 && unshiftedKeysym == fnKeysym) return {virtualkey::function, keyflags::fn};
  NamedKey named;
  named.modifierFlag = modifierFlagForKeysym(unshiftedKeysym);
  if (auto code = virtualKeyCodeForKeysym(unshiftedKeysym)) {
    named.keyCode = *code;
  } else {
    named.keyCode = static_cast<std::uint16_t>(virtualkey::firstUnnamedKeyCode + keycode);
  }
  return named;
}

namespace {

void appendUtf8(std::string& out, std::uint32_t scalar) {
  if (scalar < 0x80) {
    out += static_cast<char>(scalar);
  } else if (scalar < 0x800) {
    out += static_cast<char>(0xC0 | (scalar >> 6));
    out += static_cast<char>(0x80 | (scalar & 0x3F));
  } else if (scalar < 0x10000) {
    out += static_cast<char>(0xE0 | (scalar >> 12));
    out += static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (scalar & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (scalar >> 18));
    out += static_cast<char>(0x80 | ((scalar >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (scalar & 0x3F));
  }
}

}  // namespace

std::optional<std::string> keysymCharacters(std::uint32_t keysym) {
  std::uint32_t scalar = 0;
  if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF)) {
    scalar = keysym;  // Latin-1 keysyms are their own code points
  } else if (keysym >= 0x01000100 && keysym <= 0x0110FFFF) {
    scalar = keysym - 0x01000000;
    if (scalar >= 0xD800 && scalar <= 0xDFFF) return std::nullopt;
  } else {
    return std::nullopt;
  }
  std::string text;
  appendUtf8(text, scalar);
  return text;
}

std::optional<std::uint32_t> keysymNamed(const std::string& name) {
  const KeySym keysym = XStringToKeysym(name.c_str());
  if (keysym == NoSymbol) return std::nullopt;
  return static_cast<std::uint32_t>(keysym);
}

Display* openKeyboardDisplay() { return XOpenDisplay(nullptr); }

void closeKeyboardDisplay(Display* display) {
  if (display != nullptr) XCloseDisplay(display);
}

std::uint32_t unshiftedKeysym(Display* display, unsigned keycode) {
  if (display == nullptr) return 0;
  int minKeycode = 0, maxKeycode = 0;
  XDisplayKeycodes(display, &minKeycode, &maxKeycode);
  if (static_cast<int>(keycode) < minKeycode || static_cast<int>(keycode) > maxKeycode) return 0;
  int perKeycode = 0;
  KeySym* syms = XGetKeyboardMapping(display, static_cast<KeyCode>(keycode), 1, &perKeycode);
  if (syms == nullptr) return 0;
  KeySym keysym = NoSymbol;
  for (int i = 0; i < perKeycode && keysym == NoSymbol; ++i) keysym = syms[i];
  XFree(syms);
  return static_cast<std::uint32_t>(keysym);
}

}  // namespace platform

#include "platform/textinput/X11TextInput.h"

#include "platform/keys/X11ErrorLogging.h"
#include "platform/log/SystemLog.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace platform {

namespace {

constexpr char32_t replacementCharacter = 0xFFFD;

void logTyping(LogLevel level, const std::string& message) {
  systemLog()->write(level, "TolvaneVoice", "textinput", message);
}

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The keysym that types `codePoint`, or NoSymbol for characters nobody types.
KeySym keysymFor(char32_t codePoint) {
  switch (codePoint) {
    case U'\n':
    case U'\r': return XK_Return;
    case U'\t': return XK_Tab;
    case U'\b': return XK_BackSpace;
    case 0x1B: return XK_Escape;
    case 0x7F: return XK_Delete;
    default: break;
  }
  if (codePoint < 0x20 || (codePoint >= 0x80 && codePoint < 0xA0)) return NoSymbol;
  // Latin-1 keysyms equal their code points; every other character has the
  // Unicode keysym 0x01000000 + its code point.
  if (codePoint <= 0xFF) return static_cast<KeySym>(codePoint);
  return static_cast<KeySym>(0x01000000 + codePoint);
}

// The server's keyboard map at one moment.
struct Keymap {
  int minKeycode = 0;
  int maxKeycode = 0;
  int perKeycode = 0;
  std::vector<KeySym> syms;
  std::set<int> modifierKeycodes;

  bool isEmpty(int keycode) const {
    const auto first = syms.begin() + static_cast<std::ptrdiff_t>(keycode - minKeycode) * perKeycode;
    return std::all_of(first, first + perKeycode, [](KeySym sym) { return sym == NoSymbol; });
  }
  bool holds(int keycode, KeySym keysym) const {
    const auto first = syms.begin() + static_cast<std::ptrdiff_t>(keycode - minKeycode) * perKeycode;
    return perKeycode > 0 && *first == keysym &&
           std::all_of(first, first + perKeycode, [&](KeySym sym) { return sym == keysym || sym == NoSymbol; });
  }
};

}  // namespace

struct X11TextInput::Connection {
  struct Borrowed {
    KeySym keysym;
    std::uint64_t lastUse;
  };

  Display* display = nullptr;
  std::map<int, Borrowed> borrowed;  // key code → the keysym we gave it
  std::uint64_t uses = 0;
  char16_t pendingHighSurrogate = 0;

  Keymap readKeymap() const {
    Keymap map;
    XDisplayKeycodes(display, &map.minKeycode, &map.maxKeycode);
    const int count = map.maxKeycode - map.minKeycode + 1;
    KeySym* syms = XGetKeyboardMapping(display, static_cast<KeyCode>(map.minKeycode), count, &map.perKeycode);
    if (syms != nullptr) {
      map.syms.assign(syms, syms + static_cast<std::ptrdiff_t>(count) * map.perKeycode);
      XFree(syms);
    } else {
      map.perKeycode = 0;
    }
    if (XModifierKeymap* modifiers = XGetModifierMapping(display)) {
      for (int i = 0; i < 8 * modifiers->max_keypermod; ++i) {
        if (modifiers->modifiermap[i] != 0) map.modifierKeycodes.insert(modifiers->modifiermap[i]);
      }
      XFreeModifiermap(modifiers);
    }
    return map;
  }

  // Borrowed key codes whose mapping someone else replaced (a layout switch
  // loads a whole new map) are no longer ours to use or to restore.
  void forgetReplaced(const Keymap& map) {
    std::erase_if(borrowed, [&](const auto& entry) {
      return map.perKeycode == 0 || !map.holds(entry.first, entry.second.keysym);
    });
  }

  std::vector<int> freeKeycodes(const Keymap& map) const {
    std::vector<int> free;
    if (map.perKeycode == 0) return free;
    for (int keycode = map.minKeycode; keycode <= map.maxKeycode; ++keycode) {
      if (map.isEmpty(keycode) && map.modifierKeycodes.count(keycode) == 0 && borrowed.count(keycode) == 0) {
        free.push_back(keycode);
      }
    }
    return free;
  }

  // The key code that types `keysym`: one already borrowed for it, else a
  // free one, else the least recently used borrowed one, remapped.
  int keycodeFor(KeySym keysym, std::vector<int>& free) {
    int keycode = 0;
    for (const auto& [code, entry] : borrowed) {
      if (entry.keysym == keysym) keycode = code;
    }
    if (keycode == 0) {
      if (!free.empty()) {
        keycode = free.back();
        free.pop_back();
      } else {
        keycode = std::min_element(borrowed.begin(), borrowed.end(), [](const auto& a, const auto& b) {
                    return a.second.lastUse < b.second.lastUse;
                  })->first;
      }
      KeySym syms[2] = {keysym, keysym};
      XChangeKeyboardMapping(display, keycode, 2, syms, 1);
    }
    borrowed[keycode] = {keysym, ++uses};
    return keycode;
  }

  std::u32string decode(std::u16string_view chunk) {
    std::u32string codePoints;
    for (const char16_t unit : chunk) {
      if (pendingHighSurrogate != 0) {
        const char16_t high = pendingHighSurrogate;
        pendingHighSurrogate = 0;
        if (isLowSurrogate(unit)) {
          codePoints.push_back(0x10000 + ((char32_t(high) - 0xD800) << 10) + (char32_t(unit) - 0xDC00));
          continue;
        }
        codePoints.push_back(replacementCharacter);
      }
      if (isHighSurrogate(unit)) {
        pendingHighSurrogate = unit;  // its partner may open the next chunk
      } else if (isLowSurrogate(unit)) {
        codePoints.push_back(replacementCharacter);
      } else {
        codePoints.push_back(unit);
      }
    }
    return codePoints;
  }
};

X11TextInput::X11TextInput(MainLoop& loop, const std::string& display)
    : loop_(loop), connection_(std::make_unique<Connection>()) {
  installX11ErrorLogging();
  const char* name = display.empty() ? nullptr : display.c_str();
  connection_->display = XOpenDisplay(name);
  if (connection_->display == nullptr) {
    logTyping(LogLevel::error, "cannot open the X display " + std::string(XDisplayName(name)));
    return;
  }
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(connection_->display, &eventBase, &errorBase, &major, &minor)) {
    logTyping(LogLevel::error, "the X server offers no XTEST extension; text cannot be typed");
    XCloseDisplay(connection_->display);
    connection_->display = nullptr;
  }
}

X11TextInput::~X11TextInput() {
  if (restoreTimer_ != 0) loop_.cancel(restoreTimer_);
  restoreKeyboardMap();
  if (connection_->display != nullptr) XCloseDisplay(connection_->display);
}

bool X11TextInput::isConnected() const { return connection_->display != nullptr; }

bool X11TextInput::postUnicodeString(std::u16string_view chunk) {
  Display* display = connection_->display;
  if (display == nullptr) return false;
  const std::u32string codePoints = connection_->decode(chunk);
  std::vector<KeySym> keysyms;
  for (const char32_t codePoint : codePoints) {
    if (const KeySym keysym = keysymFor(codePoint); keysym != NoSymbol) keysyms.push_back(keysym);
  }
  if (keysyms.empty()) return true;

  const Keymap map = connection_->readKeymap();
  connection_->forgetReplaced(map);
  std::vector<int> free = connection_->freeKeycodes(map);
  if (free.empty() && connection_->borrowed.empty()) {
    logTyping(LogLevel::error, "the keyboard map has no spare key code to type text with");
    return false;
  }
  for (const KeySym keysym : keysyms) {
    const int keycode = connection_->keycodeFor(keysym, free);
    XTestFakeKeyEvent(display, static_cast<unsigned>(keycode), True, CurrentTime);
    XTestFakeKeyEvent(display, static_cast<unsigned>(keycode), False, CurrentTime);
  }
  XSync(display, False);
  scheduleRestore();
  return true;
}

void X11TextInput::scheduleRestore() {
  if (restoreTimer_ != 0) loop_.cancel(restoreTimer_);
  restoreTimer_ = loop_.scheduleOnce(restoreDelay, [this] {
    restoreTimer_ = 0;
    restoreKeyboardMap();
  });
}

void X11TextInput::restoreKeyboardMap() {
  Display* display = connection_->display;
  if (display == nullptr || connection_->borrowed.empty()) return;
  connection_->forgetReplaced(connection_->readKeymap());
  for (const auto& [keycode, entry] : connection_->borrowed) {
    KeySym none[2] = {NoSymbol, NoSymbol};
    XChangeKeyboardMapping(display, keycode, 2, none, 1);
  }
  connection_->borrowed.clear();
  XSync(display, False);
}

bool X11TextInput::isSecureInputEnabled() const {
  Display* display = connection_->display;
  if (display == nullptr) return false;
  const int result =
      XGrabKeyboard(display, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync, CurrentTime);
  if (result == GrabSuccess) {
    XUngrabKeyboard(display, CurrentTime);
    XSync(display, False);
    return false;
  }
  return result == AlreadyGrabbed || result == GrabFrozen;
}

int X11TextInput::spareKeycodeCount() const {
  if (connection_->display == nullptr) return 0;
  const Keymap map = connection_->readKeymap();
  int count = 0;
  for (int keycode = map.minKeycode; map.perKeycode > 0 && keycode <= map.maxKeycode; ++keycode) {
    count += map.isEmpty(keycode) ? 1 : 0;
  }
  return count;
}

}  // namespace platform

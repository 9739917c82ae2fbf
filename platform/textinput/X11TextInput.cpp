#include "platform/textinput/X11TextInput.h"

#include "platform/keys/SyntheticKeyEvents.h"
#include "platform/keys/X11ErrorLogging.h"
#include "platform/log/SystemLog.h"
#include "platform/textinput/X11ReadReceipts.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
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

  KeySym at(int keycode, int index) const {
    if (index >= perKeycode) return NoSymbol;
    return syms[static_cast<std::size_t>((keycode - minKeycode) * perKeycode + index)];
  }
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
    X11ReadReceipts::Mark typed;  // right after its last key
  };
  // A key of the user's own map that types a keysym, with Shift or without.
  struct MappedKey {
    int keycode;
    bool shifted;
  };

  Display* display = nullptr;
  std::unique_ptr<X11ReadReceipts> receipts;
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

  // True when the keyboard is in the state in which the map's first two
  // columns are what keys type: first layout group, no modifier held or
  // locked but Num Lock (keypad keys are never used).
  bool plainKeyboardState() const {
    XkbStateRec state{};
    if (XkbGetState(display, XkbUseCoreKbd, &state) != Success) return false;
    return state.group == 0 && (state.mods & ~Mod2Mask) == 0;
  }

  // A key of the map that types `keysym` unshifted or shifted, if any.
  std::optional<MappedKey> mappedKey(const Keymap& map, KeySym keysym, int shiftKeycode) const {
    for (int keycode = map.minKeycode; map.perKeycode > 0 && keycode <= map.maxKeycode; ++keycode) {
      if (borrowed.count(keycode) != 0 || map.modifierKeycodes.count(keycode) != 0) continue;
      const KeySym plain = map.at(keycode, 0);
      if (plain == NoSymbol || IsKeypadKey(plain)) continue;
      if (plain == keysym) return MappedKey{keycode, false};
      if (shiftKeycode != 0 && map.at(keycode, 1) == keysym) return MappedKey{keycode, true};
    }
    return std::nullopt;
  }

  static int shiftKeycode(const Keymap& map) {
    for (int keycode = map.minKeycode; map.perKeycode > 0 && keycode <= map.maxKeycode; ++keycode) {
      if (map.at(keycode, 0) == XK_Shift_L && map.modifierKeycodes.count(keycode) != 0) return keycode;
    }
    return 0;
  }

  // A borrowed key code that types `keysym`: one already borrowed for it,
  // else a free one, else the least recently used borrowed one once the
  // application has read every key typed on it.
  int borrowedKeycodeFor(KeySym keysym, std::vector<int>& free) {
    int keycode = 0;
    for (const auto& [code, entry] : borrowed) {
      if (entry.keysym == keysym) keycode = code;
    }
    if (keycode == 0) {
      if (!free.empty()) {
        keycode = free.back();
        free.pop_back();
      } else {
        const auto oldest = std::min_element(borrowed.begin(), borrowed.end(), [](const auto& a, const auto& b) {
          return a.second.lastUse < b.second.lastUse;
        });
        keycode = oldest->first;
        receipts->waitUntilRead(oldest->second.typed);
      }
      KeySym syms[2] = {keysym, keysym};
      XChangeKeyboardMapping(display, keycode, 2, syms, 1);
    }
    borrowed[keycode].keysym = keysym;
    borrowed[keycode].lastUse = ++uses;
    return keycode;
  }

  // Types `keysym` on a borrowed key code and marks the key for its reader.
  void typeBorrowed(KeySym keysym, std::vector<int>& free) {
    const int keycode = borrowedKeycodeFor(keysym, free);
    tap(keycode);
    borrowed[keycode].typed = receipts->markSent();
  }

  // Gives back the borrowed key codes whose keys have all been read, or every
  // one when `all`; true when none is left.
  bool giveBack(bool all) {
    if (display == nullptr || borrowed.empty()) return true;
    forgetReplaced(readKeymap());
    receipts->collectAnswers();
    for (auto entry = borrowed.begin(); entry != borrowed.end();) {
      if (!all && !receipts->isRead(entry->second.typed)) {
        ++entry;
        continue;
      }
      KeySym none[2] = {NoSymbol, NoSymbol};
      XChangeKeyboardMapping(display, entry->first, 2, none, 1);
      entry = borrowed.erase(entry);
    }
    if (borrowed.empty()) receipts->listen(false);
    XSync(display, False);
    return borrowed.empty();
  }

  // Sends a press or release, announced so that our own key tap leaves it out.
  void send(int keycode, bool press) {
    SyntheticKeyEvents::shared().announce(static_cast<unsigned>(keycode), press);
    XTestFakeKeyEvent(display, static_cast<unsigned>(keycode), press ? True : False, CurrentTime);
  }

  void tap(int keycode) {
    send(keycode, true);
    send(keycode, false);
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
    return;
  }
  connection_->receipts = std::make_unique<X11ReadReceipts>(connection_->display);
}

X11TextInput::~X11TextInput() {
  if (restoreTimer_ != 0) loop_.cancel(restoreTimer_);
  // Leaving, nothing can wait for the readers any more.
  connection_->giveBack(true);
  connection_->receipts.reset();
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

  Connection& c = *connection_;
  const Keymap map = c.readKeymap();
  c.forgetReplaced(map);
  std::vector<int> free = c.freeKeycodes(map);
  // Characters of the user's own layout are typed on their own keys, which
  // needs no change of the map; the others on borrowed spare key codes.
  const bool plain = c.plainKeyboardState();
  const int shift = plain ? Connection::shiftKeycode(map) : 0;
  std::vector<std::optional<Connection::MappedKey>> keys;
  bool needsSpare = false;
  for (const KeySym keysym : keysyms) {
    keys.push_back(plain ? c.mappedKey(map, keysym, shift) : std::nullopt);
    needsSpare = needsSpare || !keys.back();
  }
  if (needsSpare && free.empty() && c.borrowed.empty()) {
    logTyping(LogLevel::error, "the keyboard map has no spare key code to type text with");
    return false;
  }
  if (needsSpare) c.receipts->findTarget();
  for (std::size_t i = 0; i < keysyms.size(); ++i) {
    if (!keys[i]) {
      c.typeBorrowed(keysyms[i], free);
    } else if (keys[i]->shifted) {
      c.send(shift, true);
      c.tap(keys[i]->keycode);
      c.send(shift, false);
    } else {
      c.tap(keys[i]->keycode);
    }
  }
  XSync(display, False);
  if (!c.borrowed.empty()) scheduleRestore();
  return true;
}

void X11TextInput::scheduleRestore() {
  if (restoreTimer_ != 0) loop_.cancel(restoreTimer_);
  restoreTimer_ = loop_.scheduleOnce(restoreDelay, [this] {
    restoreTimer_ = 0;
    // Key codes whose keys are still unread are asked about again later.
    if (!connection_->giveBack(false)) scheduleRestore();
  });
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

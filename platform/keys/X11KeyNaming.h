#pragma once
// How the X11 key tap names one key of the keyboard, shared with anything
// else that sees X key events (the preferences' shortcut recorder): the key
// that stands for fn becomes the fn key with the fn bit, a modifier key its
// flag bit, any other key the virtual key code of its unshifted keysym, or
// virtualkey::firstUnnamedKeyCode plus its X key code when the reference
// keyboard has no such key.

#include <cstdint>
#include <optional>
#include <string>

typedef struct _XDisplay Display;

namespace platform {

struct NamedKey {
  std::uint16_t keyCode = 0;
  // The flag bit the key holds down (keyflags::…), 0 for a key that is no
  // modifier; keyflags::capsLock for caps lock.
  std::uint64_t modifierFlag = 0;

  bool operator==(const NamedKey&) const = default;
};

// The key with X key code `keycode` whose first keysym (without modifiers)
// is `unshiftedKeysym`, with `fnKeysym` standing for fn.
NamedKey nameX11Key(std::uint32_t unshiftedKeysym, unsigned keycode, std::uint32_t fnKeysym);

// What the keysym types, as UTF-8: Latin-1 keysyms and Unicode keysyms;
// nothing for keysyms that type no printable character.
std::optional<std::string> keysymCharacters(std::uint32_t keysym);

// The keysym named `name` (an X keysym name such as "Control_R"), or nothing.
std::optional<std::uint32_t> keysymNamed(const std::string& name);

// Opens a connection to the default display (DISPLAY), nothing when there
// is none; close it with closeKeyboardDisplay.
Display* openKeyboardDisplay();
void closeKeyboardDisplay(Display* display);

// The keysym of the key Linux keyboards most often lack a use for: Right Ctrl.
inline constexpr std::uint32_t controlRKeysym = 0xFFE4;

// The first keysym the key with X key code `keycode` has in the display's
// current keyboard mapping (0 when none).
std::uint32_t unshiftedKeysym(Display* display, unsigned keycode);

}  // namespace platform

#pragma once
// How a key of a Linux keyboard is named in the system's terms: the X keysym
// a key types without modifiers is translated to the virtual key code of the
// key that types it on the reference keyboard, and modifier keysyms to their
// flag bit. Pure functions of the keysym value; usable wherever keysyms are
// seen (the X11 key tap, a toolkit's native key event).

#include <cstdint>
#include <optional>

namespace platform {

// The virtual key code for the unshifted keysym `keysym` (letters in either
// case), or nullopt when the reference keyboard has no key for it.
std::optional<std::uint16_t> virtualKeyCodeForKeysym(std::uint32_t keysym);

// The flag bit (keyflags::…) that a modifier key with this keysym holds down,
// or 0 when the keysym is no modifier. Caps lock gives keyflags::capsLock.
// Left and right keys give the same bit; AltGr counts as Option and the
// Super and Hyper keys as Command.
std::uint64_t modifierFlagForKeysym(std::uint32_t keysym);

}  // namespace platform

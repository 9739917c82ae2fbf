#pragma once
// One keyboard event as the global key tap reports it, in the system's own
// terms: virtual key codes (physical key positions of the reference keyboard,
// e.g. 49 Space, 96 F5, 63 fn) and the keyboard-event flag bits.

#include <cstdint>

namespace platform {

// The raw type numbers are the system's event types; the last two are the
// notices that the system switched the tap off.
enum class KeyEventType : std::uint32_t {
  keyDown = 10,
  keyUp = 11,
  flagsChanged = 12,  // a modifier key went down or up; keyCode names that key
  tapDisabledByTimeout = 0xFFFFFFFE,
  tapDisabledByUserInput = 0xFFFFFFFF,
};

// Keyboard-event flag bits. A flag is set while its modifier is held; caps
// lock while it is locked. No other bits are ever set by our backends.
namespace keyflags {
inline constexpr std::uint64_t capsLock = 0x10000;
inline constexpr std::uint64_t shift = 0x20000;
inline constexpr std::uint64_t control = 0x40000;
inline constexpr std::uint64_t option = 0x80000;
inline constexpr std::uint64_t command = 0x100000;
inline constexpr std::uint64_t fn = 0x800000;
}  // namespace keyflags

struct KeyEvent {
  KeyEventType type = KeyEventType::keyDown;
  std::uint16_t keyCode = 0;  // meaningless for the tap-disabled notices
  std::uint64_t flags = 0;    // the modifier state after this event

  bool operator==(const KeyEvent&) const = default;
};

}  // namespace platform

#pragma once
// When a capture begins and ends, from the edges of the two trigger bindings.
// Holding the hold binding records while it is held; the toggle binding starts
// a hands-free capture and stops it; a toggle during a hold latches the
// running capture hands-free, so letting go of the hold no longer ends it.

#include <cstdint>

namespace tolvane {

enum class TriggerEvent : std::uint8_t {
  holdDown,    // the hold binding went down
  holdUp,      // the hold binding came up
  toggleFire,  // the toggle binding was pressed
};

enum class TriggerAction : std::uint8_t { begin, end, nothing };

// Three reachable states, as (isCapturing, isLocked): idle (false, false),
// held (true, false), hands-free (true, true). isLocked implies isCapturing.
struct TriggerStateMachine {
  bool isCapturing = false;
  bool isLocked = false;

  TriggerAction handle(TriggerEvent event);
  void reset() { *this = {}; }

  bool operator==(const TriggerStateMachine&) const = default;
};

}  // namespace tolvane

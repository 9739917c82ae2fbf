#pragma once
// What the heads-up display shows while listening: the animated indicator, or
// the live transcript panel in its place. Stored by raw string.

#include "app/Core/RawValueEnum.h"

namespace tolvane {

enum class HUDDisplayMode { indicator, liveTranscript };

template <>
struct RawValueCases<HUDDisplayMode> {
  static constexpr std::array<RawValueCase<HUDDisplayMode>, 2> table{{
      {HUDDisplayMode::indicator, "indicator"},
      {HUDDisplayMode::liveTranscript, "liveTranscript"},
  }};
};

// The label the preferences show.
constexpr std::string_view displayName(HUDDisplayMode mode) {
  return mode == HUDDisplayMode::indicator ? "Indicator" : "Live transcript";
}

}  // namespace tolvane

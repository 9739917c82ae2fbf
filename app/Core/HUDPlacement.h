#pragma once
// Where the overlays sit on the screen: centred at the bottom, or in the
// corner that HUDCorner names. Stored by raw string.

#include "app/Core/RawValueEnum.h"

namespace tolvane {

enum class HUDPlacement { bottomCenter, corner };

template <>
struct RawValueCases<HUDPlacement> {
  static constexpr std::array<RawValueCase<HUDPlacement>, 2> table{{
      {HUDPlacement::bottomCenter, "bottomCenter"},
      {HUDPlacement::corner, "corner"},
  }};
};

// The label the preferences show.
constexpr std::string_view displayName(HUDPlacement placement) {
  return placement == HUDPlacement::bottomCenter ? "Bottom center" : "Screen corner";
}

}  // namespace tolvane

#pragma once
// The screen corner the overlays use when placed in a corner. Stored by raw string.

#include "app/Core/RawValueEnum.h"

namespace tolvane {

enum class HUDCorner { topLeft, topRight, bottomLeft, bottomRight };

template <>
struct RawValueCases<HUDCorner> {
  static constexpr std::array<RawValueCase<HUDCorner>, 4> table{{
      {HUDCorner::topLeft, "topLeft"},
      {HUDCorner::topRight, "topRight"},
      {HUDCorner::bottomLeft, "bottomLeft"},
      {HUDCorner::bottomRight, "bottomRight"},
  }};
};

// The label the preferences show.
constexpr std::string_view displayName(HUDCorner corner) {
  switch (corner) {
    case HUDCorner::topLeft: return "Top left";
    case HUDCorner::topRight: return "Top right";
    case HUDCorner::bottomLeft: return "Bottom left";
    case HUDCorner::bottomRight: return "Bottom right";
  }
  return {};
}

}  // namespace tolvane

#pragma once
// How large the heads-up display's indicator is drawn. Stored by raw string.

#include "app/Core/RawValueEnum.h"

namespace tolvane {

enum class HUDSize { small, standard, large, extraLarge };

template <>
struct RawValueCases<HUDSize> {
  static constexpr std::array<RawValueCase<HUDSize>, 4> table{{
      {HUDSize::small, "small"},
      {HUDSize::standard, "standard"},
      {HUDSize::large, "large"},
      {HUDSize::extraLarge, "extraLarge"},
  }};
};

// The label the preferences show.
constexpr std::string_view displayName(HUDSize size) {
  switch (size) {
    case HUDSize::small: return "Small";
    case HUDSize::standard: return "Standard";
    case HUDSize::large: return "Large";
    case HUDSize::extraLarge: return "Extra large";
  }
  return {};
}

// The indicator's height, in points.
constexpr double indicatorHeight(HUDSize size) {
  switch (size) {
    case HUDSize::small: return 27;
    case HUDSize::standard: return 32;
    case HUDSize::large: return 38;
    case HUDSize::extraLarge: return 48;
  }
  return 32;
}

}  // namespace tolvane

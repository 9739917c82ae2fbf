#pragma once
// The text size of the live transcript panel (and of the failure notice).
// Stored by raw string; shares its raw strings and labels with HUDSize but
// carries its own number.

#include "app/Core/RawValueEnum.h"

namespace tolvane {

enum class TranscriptTextSize { small, standard, large, extraLarge };

template <>
struct RawValueCases<TranscriptTextSize> {
  static constexpr std::array<RawValueCase<TranscriptTextSize>, 4> table{{
      {TranscriptTextSize::small, "small"},
      {TranscriptTextSize::standard, "standard"},
      {TranscriptTextSize::large, "large"},
      {TranscriptTextSize::extraLarge, "extraLarge"},
  }};
};

// The label the preferences show.
constexpr std::string_view displayName(TranscriptTextSize size) {
  switch (size) {
    case TranscriptTextSize::small: return "Small";
    case TranscriptTextSize::standard: return "Standard";
    case TranscriptTextSize::large: return "Large";
    case TranscriptTextSize::extraLarge: return "Extra large";
  }
  return {};
}

// The font size, in points.
constexpr double pointSize(TranscriptTextSize size) {
  switch (size) {
    case TranscriptTextSize::small: return 13;
    case TranscriptTextSize::standard: return 16;
    case TranscriptTextSize::large: return 19;
    case TranscriptTextSize::extraLarge: return 23;
  }
  return 16;
}

}  // namespace tolvane

#pragma once
// The pill's measurements for a display size and indicator, shared by the
// controller (the panel's frame) and the view (the content's frame) so the two
// always agree.

#include "app/Core/CustomIndicator.h"
#include "app/Core/HUDSize.h"
#include "app/Core/IndicatorKind.h"

#include <optional>

namespace tolvane {

struct HUDLayout {
  double indicatorHeight = 0;
  double pillHeight = 0;
  double normalWidth = 0;
  double slowWidth = 0;  // room for the slow note beside the indicator

  static constexpr double verticalPadding = 11;
  static constexpr double horizontalPadding = 29;
  static constexpr double slowNoteRoom = 138;

  // The imported indicator's proportions win over the design's.
  static HUDLayout make(HUDSize size, IndicatorKind kind, const std::optional<CustomIndicator>& custom);

  // A hand-edited aspect ratio that is not finite and positive counts as 1; any
  // other is held to 0.25…8 so the pill stays a pill.
  static double usableAspect(double aspect);

  bool operator==(const HUDLayout&) const = default;
};

}  // namespace tolvane

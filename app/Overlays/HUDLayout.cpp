/*
 * Builds the pill's measurements from the size's indicator height and the usable aspect of the
 * imported or built-in indicator.
 */
#include "app/Overlays/HUDLayout.h"

#include "app/Overlays/IndicatorCatalogue.h"

#include <algorithm>
#include <cmath>

namespace tolvane {

double HUDLayout::usableAspect(double aspect) {
  if (!std::isfinite(aspect) || aspect <= 0) return 1;
  return std::clamp(aspect, 0.25, 8.0);
}

HUDLayout HUDLayout::make(HUDSize size, IndicatorKind kind, const std::optional<CustomIndicator>& custom) {
  const double h = tolvane::indicatorHeight(size);
  const double a = usableAspect(custom ? custom->aspectRatio : metadata(kind).renderedAspectRatio());
  // At an indicator height of 20 and aspect 4.2 the normal width is 20 × 4.2 + 29 = 113.
  const double normal = h * a + horizontalPadding;
  return {h, h + verticalPadding, normal, normal + slowNoteRoom};
}

}  // namespace tolvane

/*
 * Builds the signature gradient as an evenly spaced two-stop gradient along the diagonal of the
 * bounds, from its minimum corner to its maximum corner.
 */
#include "TolvaneKit/Dizuruvi/Dizuruvi.h"

namespace tolvane::kit::Dizuruvi {

platform::LinearGradient signatureGradient(const platform::Color& first, const platform::Color& second,
                                           const platform::Rect& bounds) {
  return platform::LinearGradient::even({bounds.minX(), bounds.minY()}, {bounds.maxX(), bounds.maxY()},
                                        {first, second});
}

}  // namespace tolvane::kit::Dizuruvi

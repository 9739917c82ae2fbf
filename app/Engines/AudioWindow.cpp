/*
 * Sizes the encoder window from the length of speech by counting positions, rounding up to whole
 * steps and clamping.
 */
#include "app/Engines/AudioWindow.h"

#include <algorithm>
#include <cmath>

namespace tolvane::AudioWindow {

std::int32_t encoderContext(double speechSeconds) {
  if (!std::isfinite(speechSeconds) || speechSeconds <= 0) return full;
  const double positions = std::ceil(positionsPerSecond * speechSeconds);
  if (positions > full) return full;
  constexpr auto step = static_cast<std::int32_t>(stepSeconds * positionsPerSecond);
  // For example, 18 s gives 900 positions, rounded up to 1000; 7 s gives 350, rounded up to 500
  // and then raised to 750.
  const std::int32_t rounded = (static_cast<std::int32_t>(positions) + step - 1) / step * step;
  return std::min(full, std::max(floor, rounded));
}

double seconds(std::int32_t context) { return context / positionsPerSecond; }

}  // namespace tolvane::AudioWindow

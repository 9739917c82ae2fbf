#include "app/Overlays/SpriteFrameIndex.h"

#include <algorithm>
#include <cmath>

namespace tolvane {

std::size_t spriteFrameIndex(const std::optional<IndicatorSequence>& sequence, double elapsedSeconds,
                             std::size_t frameCount, bool reduceMotion) {
  if (frameCount == 0) return 0;
  const std::size_t last = frameCount - 1;
  // A hand-edited rate of infinity or NaN holds the first frame like a rate of 0.
  if (!sequence || !(sequence->fps > 0) || !std::isfinite(sequence->fps) || reduceMotion) return 0;
  const double k = std::trunc(elapsedSeconds * sequence->fps);
  if (!(k >= 1)) return 0;  // also catches NaN elapsed times
  const auto n = static_cast<double>(frameCount);
  double index = sequence->playback == IndicatorPlayback::onceThenHold ? std::min(k, n - 1) : std::fmod(k, n);
  if (!std::isfinite(index)) index = 0;
  return std::min(static_cast<std::size_t>(index), last);
}

}  // namespace tolvane

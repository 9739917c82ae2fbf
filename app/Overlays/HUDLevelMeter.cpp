#include "app/Overlays/HUDLevelMeter.h"

#include <algorithm>
#include <cmath>

namespace tolvane {

double HUDLevelMeter::next(double level, double previous) {
  // A NaN level would poison floor and ceiling for the life of the process.
  const double safeLevel = std::isnan(level) ? 0 : level;
  const double x = 20 * std::log10(std::max(safeLevel, 0.00001));
  noiseFloorDB_ += (x - noiseFloorDB_) * (x < noiseFloorDB_ ? 0.2 : 0.005);
  speechCeilDB_ += (x - speechCeilDB_) * (speechCeilDB_ < x ? 0.5 : 0.02);
  const double low = noiseFloorDB_ + 6;
  const double high = speechCeilDB_ > low + 14 ? speechCeilDB_ : low + 14;
  const double n = std::max(std::min((x - low) / (high - low), 1.0), 0.0);
  if (!std::isfinite(previous)) previous = 0;
  return previous < n ? n : 0.8 * previous + 0.2 * n;
}

}  // namespace tolvane

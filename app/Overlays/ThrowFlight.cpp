/*
 * Implements the phase record and the throw's arithmetic. Phases move only through `launch` and
 * `finish`, or from flying to impacted or recalled. The time functions turn non-finite input into
 * 0 or a bounded value, and the geometry clamps its parameters.
 */
#include "app/Overlays/ThrowFlight.h"

#include <algorithm>
#include <cmath>

namespace tolvane::ThrowFlight {

// Launch works from any phase, so a launch without a `finish` restarts the record as flying.
bool Flight::launch() {
  phase = Phase::flying;
  return true;
}

bool Flight::impact() {
  if (phase != Phase::flying) return false;
  phase = Phase::impacted;
  return true;
}

bool Flight::recall() {
  if (phase != Phase::flying) return false;
  phase = Phase::recalled;
  return true;
}

// This is true for an impacted or recalled throw too, not only for a flying one.
bool Flight::finish() {
  const bool wasActive = phase != Phase::idle;
  phase = Phase::idle;
  return wasActive;
}

double insertDelay(double sinceLaunch, bool hasFlight) {
  if (!hasFlight || !std::isfinite(sinceLaunch)) return 0;
  // Worked examples: s = 0.05 gives 0.13. s = 0.3 gives a negative value, clamped to 0. A negative
  // s such as −1 gives 1.18, capped at 0.15.
  return std::min(std::max(minFlight - sinceLaunch, 0.0), maxExtraWait);
}

double progress(double elapsed, const std::optional<Retarget>& retarget) {
  if (!(elapsed > 0) || !std::isfinite(elapsed)) return 0;
  // Before any retarget, progress is linear over 0.18 s: elapsed 0.09 gives 0.5.
  if (!retarget || elapsed <= retarget->at) return std::min(elapsed / nominalFlight, 1.0);
  const double span = retarget->impactAt - retarget->at;
  // If `impactAt` is not after `at`, progress jumps straight to arrival.
  if (!(span > 0)) return 1;
  // Example: with p0 = 0.5, at = 0.09 and impactAt = 0.18, an elapsed 0.135 gives 0.5 + 0.5 ×
  // 0.045 / 0.09 = 0.75.
  const double p = retarget->p0 + (1 - retarget->p0) * (elapsed - retarget->at) / span;
  return std::min(std::max(p, 0.0), 1.0);
}

double ease(double t) { return std::pow(std::clamp(t, 0.0, 1.0), 1.3); }

platform::Point impactPoint(const platform::Rect& rect) {
  return {rect.midX(), rect.midY() + centreLift * rect.height};
}

double arcLift(platform::Point from, platform::Point to) {
  return std::clamp(0.3 * std::hypot(to.x - from.x, to.y - from.y), 46.0, 260.0);
}

platform::Point arcPoint(platform::Point from, platform::Point to, double t) {
  // A NaN t fails `t > 0` and is treated as 0.
  const double c = t > 0 ? std::min(t, 1.0) : 0.0;
  const platform::Point control{(from.x + to.x) / 2, (from.y + to.y) / 2 + arcLift(from, to)};
  // These are the quadratic Bézier weights; they always sum to 1.
  const double a = (1 - c) * (1 - c), b = 2 * (1 - c) * c, d = c * c;
  return {a * from.x + b * control.x + d * to.x, a * from.y + b * control.y + d * to.y};
}

platform::Rect cocoaRect(const platform::Rect& topLeft, double primaryHeight) {
  // Example: a top-left rectangle at y 100 with height 50, on a primary screen 1000 high, gives y
  // = 1000 − 150 = 850.
  return {topLeft.minX(), primaryHeight - topLeft.maxY(), topLeft.width, topLeft.height};
}

bool isTrustworthy(const platform::Rect& rect, const std::vector<platform::Rect>& screens, double minVisible) {
  for (const double v : {rect.x, rect.y, rect.width, rect.height}) {
    if (!std::isfinite(v)) return false;
  }
  if (rect.isEmpty()) return false;
  if (rect.width < minTargetSize.width || rect.height < minTargetSize.height) return false;
  const double area = rect.width * rect.height;
  if (!(area > 0)) return false;
  for (const auto& screen : screens) {
    if (!screen.intersects(rect)) continue;
    // Visibility is counted per screen, never summed. A window split 30/30/40 over three screens
    // passes only through the third.
    if (screen.intersection(rect).area() / area >= minVisible) return true;
  }
  return false;
}

}  // namespace tolvane::ThrowFlight

#pragma once
// The throw's pure timing and geometry: its constants, the phase record of
// one flight, the flight's progress (bent by a retarget so that it lands
// exactly when the text goes in), the easing, the arc, the landing point in
// a window, the wait before inserting, the trust test for window rectangles
// and the conversion from top-left to y-up coordinates. Times in seconds,
// lengths in points; geometry is y-up unless it says otherwise. Plain
// arithmetic without allocation (the drawing evaluates the arc up to 14
// times a frame).

#include "platform/graphics/Geometry.h"

#include <optional>
#include <vector>

namespace tolvane::ThrowFlight {

inline constexpr double windup = 0.065;
inline constexpr double travel = 0.115;
inline constexpr double nominalFlight = 0.18;
inline constexpr double minFlight = 0.18;
inline constexpr double windupFraction = 0.065 / 0.18;
inline constexpr double maxExtraWait = 0.15;
inline constexpr double hoverCap = 2.5;
inline constexpr double burst = 0.4;
inline constexpr double recallFade = 0.14;
inline constexpr platform::Size minTargetSize{160, 100};
inline constexpr double minVisibleFraction = 0.4;
inline constexpr double centreLift = 0.08;

// The phase of the current throw. Impact and recall are each possible only
// from flying, so whichever comes first wins.
struct Flight {
  enum class Phase { idle, flying, impacted, recalled };
  Phase phase = Phase::idle;

  bool launch();
  bool impact();
  bool recall();
  bool finish();
  bool isFlying() const { return phase == Phase::flying; }
};

// Bends the rest of a flight: from progress `p0` at `at` seconds after the
// launch, straight to 1 at `impactAt`.
struct Retarget {
  double p0 = 0;
  double at = 0;
  double impactAt = 0;
  bool operator==(const Retarget&) const = default;
};

// Seconds to wait before inserting so that the text goes in as the
// projectile lands: minFlight − s, within 0…maxExtraWait; 0 without a
// flight or for a time that is not finite.
double insertDelay(double sinceLaunch, bool hasFlight);
// Progress from 0 to 1: below windupFraction the wind-up, then the travel,
// 1 the arrival.
double progress(double elapsed, const std::optional<Retarget>& retarget);
// t limited to 0…1, raised to the power 1.3.
double ease(double t);
// 8 % of the window's height above its centre.
platform::Point impactPoint(const platform::Rect& rect);
// The arc's control point height above the chord's middle: 0.3 × distance,
// within 46…260.
double arcLift(platform::Point from, platform::Point to);
// The quadratic arc from `from` to `to`, always bulging towards larger y;
// t is limited to 0…1.
platform::Point arcPoint(platform::Point from, platform::Point to, double t);
// A top-left rectangle in y-up coordinates, by the primary screen's height.
platform::Rect cocoaRect(const platform::Rect& topLeft, double primaryHeight);
// Whether a window rectangle may be a target: finite, at least minTargetSize
// and shown `minVisible` or more by one single screen.
bool isTrustworthy(const platform::Rect& rect, const std::vector<platform::Rect>& screens,
                   double minVisible = minVisibleFraction);

}  // namespace tolvane::ThrowFlight

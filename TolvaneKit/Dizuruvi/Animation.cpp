/*
 * Maps elapsed time to eased progress. progress turns seconds into a fraction of one cycle and
 * flips odd cycles when the animation autoreverses; eased then shapes that fraction with a cubic
 * Bézier solved by bisection.
 */
#include "TolvaneKit/Dizuruvi/Animation.h"

#include <algorithm>
#include <cmath>

namespace tolvane::kit {
namespace {

// A cubic Bézier timing curve from (0, 0) to (1, 1) through (x1, y1), (x2, y2).
double bezier(double x1, double y1, double x2, double y2, double x) {
  auto coordinate = [](double p1, double p2, double s) {
    const double u = 1 - s;
    return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
  };
  // The curve's x grows with s, so bisection finds the s of x.
  double low = 0;
  double high = 1;
  // Forty halvings narrow the interval to 2^-40 of the curve's parameter.
  for (int i = 0; i < 40; ++i) {
    const double mid = (low + high) / 2;
    (coordinate(x1, x2, mid) < x ? low : high) = mid;
  }
  return coordinate(y1, y2, (low + high) / 2);
}

}  // namespace

double eased(Animation::Curve curve, double t) {
  const double x = std::clamp(std::isnan(t) ? 0.0 : t, 0.0, 1.0);
  // The ends return exactly 0 or 1, free of the bisection's rounding.
  if (x == 0 || x == 1) return x;
  switch (curve) {
    case Animation::Curve::linear:
      return x;
    case Animation::Curve::easeIn:
      return bezier(0.42, 0, 1, 1, x);
    case Animation::Curve::easeOut:
      return bezier(0, 0, 0.58, 1, x);
    case Animation::Curve::easeInOut:
      return bezier(0.42, 0, 0.58, 1, x);
  }
  return x;
}

double Animation::progress(double elapsed) const {
  // The negated comparisons send a NaN elapsed to 0 and a NaN duration to 1.
  if (!(elapsed > 0)) return 0;
  if (!(duration > 0)) return 1;
  double cycles = elapsed / duration;
  if (!repeatsForever && cycles >= 1) return 1;
  double fraction = cycles - std::floor(cycles);
  // With duration 2 and elapsed 3, cycles is 1.5 and its floor 1 is odd, so 0.5 stays 0.5; at
  // elapsed 2.5, the fraction 0.25 becomes 0.75.
  if (autoreverses && static_cast<long long>(std::floor(cycles)) % 2 == 1) fraction = 1 - fraction;
  return eased(curve, fraction);
}

}  // namespace tolvane::kit

#pragma once
// The fraction of a pixel on the inside of a straight edge, one pixel at a
// time or a group at a time. Compiled into files built for different
// vector instructions: each build's copy sits in its own inline namespace,
// so the linker never hands one file's wide instructions to the other
// (see Lanes.h).

#include "platform/graphics/Lanes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::coverage {
#if defined(__AVX2__)
inline namespace wide {
#else
inline namespace portable {
#endif

// A pixel whose centre is nearer an edge than half its diagonal may be
// partly covered; the others are wholly in or out.
constexpr float edgeReach = std::numbers::sqrt2_v<float> / 2;

// The fraction of a pixel on the inside of a straight edge, by the edge's
// distance from the pixel's centre (positive inside), for one direction of
// the edge's normal (nx, ny): exact for a straight edge. Where the edge
// crosses two opposite sides of the pixel the covered part grows linearly;
// where it cuts a corner off, as a triangle. Lengths may all be taken
// times one factor (the normal unnormalized, the distance scaled alike).
struct EdgeCoverage {
  EdgeCoverage(float nx, float ny) {
    const float m = std::max(std::max(std::abs(nx), std::abs(ny)), 1e-6f);
    const float n = std::max(std::min(std::abs(nx), std::abs(ny)), 1e-6f);
    half = (m + n) / 2;
    middle = (m - n) / 2;
    perM = 1 / m;
    perTwoMN = perM / (2 * n);
  }

  float operator()(float distance) const {
    if (distance >= half) return 1;
    if (distance <= -half) return 0;
    if (distance > middle) {
      const float t = half - distance;
      return 1 - t * t * perTwoMN;
    }
    if (distance < -middle) {
      const float t = half + distance;
      return t * t * perTwoMN;
    }
    return 0.5f + distance * perM;
  }

  float half, middle, perM, perTwoMN;
};

// Squared distances from a ring's centre (inner 0: a disc) that sort its
// pixels: at or past `beyond` wholly outside, at or within `inHole` wholly
// in the hole, from `solidLow` to `solidHigh` wholly covered.
struct RingLimits {
  RingLimits(float outer, float inner) {
    auto squaredOr = [](float r, float none) { return r > 0 ? r * r : none; };
    beyond = (outer + edgeReach) * (outer + edgeReach);
    inHole = inner > 0 ? squaredOr(inner - edgeReach, -1) : -1;
    solidLow = inner > 0 ? squaredOr(inner + edgeReach, 0) : -1;
    solidHigh = squaredOr(outer - edgeReach, -2);
  }

  float beyond, inHole, solidLow, solidHigh;
};

#if defined(__SSE2__)
// EdgeCoverage for a group of pixels at once, over a lane type of
// Lanes.h, without branches.
template <typename L>
struct EdgeCoverageLanes {
  EdgeCoverageLanes(L nx, L ny) {
    const L ax = abs(nx), ay = abs(ny), tiny(1e-6f);
    const L m = max(max(ax, ay), tiny);
    const L n = max(min(ax, ay), tiny);
    half = (m + n) * L(0.5f);
    middle = (m - n) * L(0.5f);
    // Reciprocals to 12 bits move a coverage by far less than a level.
    perM = rcp(m);
    perTwoMN = rcp((m + m) * n);
  }

  L operator()(L distance) const {
    const L zero(0.0f);
    const L linear = L(0.5f) + distance * perM;
    const L t1 = max(half - distance, zero);
    const L nearlyIn = L(1.0f) - t1 * t1 * perTwoMN;
    const L t2 = max(half + distance, zero);
    const L nearlyOut = t2 * t2 * perTwoMN;
    const L result = select(distance > middle, nearlyIn, linear);
    return select(distance < zero - middle, nearlyOut, result);
  }

  L half, middle, perM, perTwoMN;
};
#endif

}  // namespace portable / wide
}  // namespace platform::coverage

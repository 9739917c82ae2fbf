#pragma once
// The fraction of a pixel on the inside of a straight edge, one pixel at a
// time and four or eight at a time. Compiled into files built for
// different vector instructions: each build's copy sits in its own inline
// namespace, so the linker never hands one file's wide instructions to the
// other.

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

#if defined(__SSE2__)
// The same for four pixels at once, without branches.
struct EdgeCoverageFour {
  EdgeCoverageFour(__m128 nx, __m128 ny) {
    const __m128 sign = _mm_set1_ps(-0.0f), tiny = _mm_set1_ps(1e-6f), halfOne = _mm_set1_ps(0.5f);
    const __m128 ax = _mm_andnot_ps(sign, nx), ay = _mm_andnot_ps(sign, ny);
    const __m128 m = _mm_max_ps(_mm_max_ps(ax, ay), tiny);
    const __m128 n = _mm_max_ps(_mm_min_ps(ax, ay), tiny);
    half = _mm_mul_ps(_mm_add_ps(m, n), halfOne);
    middle = _mm_mul_ps(_mm_sub_ps(m, n), halfOne);
    // Reciprocals to 12 bits move a coverage by far less than a level.
    perM = _mm_rcp_ps(m);
    perTwoMN = _mm_rcp_ps(_mm_mul_ps(_mm_add_ps(m, m), n));
  }
  explicit EdgeCoverageFour(const EdgeCoverage& one)
      : half(_mm_set1_ps(one.half)), middle(_mm_set1_ps(one.middle)), perM(_mm_set1_ps(one.perM)),
        perTwoMN(_mm_set1_ps(one.perTwoMN)) {}

  __m128 operator()(__m128 distance) const {
    const __m128 zero = _mm_setzero_ps();
    const __m128 linear = _mm_add_ps(_mm_set1_ps(0.5f), _mm_mul_ps(distance, perM));
    const __m128 t1 = _mm_max_ps(_mm_sub_ps(half, distance), zero);
    const __m128 nearlyIn = _mm_sub_ps(_mm_set1_ps(1), _mm_mul_ps(_mm_mul_ps(t1, t1), perTwoMN));
    const __m128 t2 = _mm_max_ps(_mm_add_ps(half, distance), zero);
    const __m128 nearlyOut = _mm_mul_ps(_mm_mul_ps(t2, t2), perTwoMN);
    const __m128 high = _mm_cmpgt_ps(distance, middle);
    const __m128 low = _mm_cmplt_ps(distance, _mm_sub_ps(zero, middle));
    const __m128 result = _mm_or_ps(_mm_and_ps(high, nearlyIn), _mm_andnot_ps(high, linear));
    return _mm_or_ps(_mm_and_ps(low, nearlyOut), _mm_andnot_ps(low, result));
  }

  __m128 half, middle, perM, perTwoMN;
};
#endif

#if defined(__AVX2__)
// Eight pixels at once, lane for lane the same arithmetic as four.
struct EdgeCoverageEight {
  EdgeCoverageEight(__m256 nx, __m256 ny) {
    const __m256 sign = _mm256_set1_ps(-0.0f), tiny = _mm256_set1_ps(1e-6f), halfOne = _mm256_set1_ps(0.5f);
    const __m256 ax = _mm256_andnot_ps(sign, nx), ay = _mm256_andnot_ps(sign, ny);
    const __m256 m = _mm256_max_ps(_mm256_max_ps(ax, ay), tiny);
    const __m256 n = _mm256_max_ps(_mm256_min_ps(ax, ay), tiny);
    half = _mm256_mul_ps(_mm256_add_ps(m, n), halfOne);
    middle = _mm256_mul_ps(_mm256_sub_ps(m, n), halfOne);
    perM = _mm256_rcp_ps(m);
    perTwoMN = _mm256_rcp_ps(_mm256_mul_ps(_mm256_add_ps(m, m), n));
  }
  explicit EdgeCoverageEight(const EdgeCoverage& one)
      : half(_mm256_set1_ps(one.half)), middle(_mm256_set1_ps(one.middle)), perM(_mm256_set1_ps(one.perM)),
        perTwoMN(_mm256_set1_ps(one.perTwoMN)) {}

  __m256 operator()(__m256 distance) const {
    const __m256 zero = _mm256_setzero_ps();
    const __m256 linear = _mm256_add_ps(_mm256_set1_ps(0.5f), _mm256_mul_ps(distance, perM));
    const __m256 t1 = _mm256_max_ps(_mm256_sub_ps(half, distance), zero);
    const __m256 nearlyIn = _mm256_sub_ps(_mm256_set1_ps(1), _mm256_mul_ps(_mm256_mul_ps(t1, t1), perTwoMN));
    const __m256 t2 = _mm256_max_ps(_mm256_add_ps(half, distance), zero);
    const __m256 nearlyOut = _mm256_mul_ps(_mm256_mul_ps(t2, t2), perTwoMN);
    const __m256 high = _mm256_cmp_ps(distance, middle, _CMP_GT_OQ);
    const __m256 low = _mm256_cmp_ps(distance, _mm256_sub_ps(zero, middle), _CMP_LT_OQ);
    const __m256 result = _mm256_blendv_ps(linear, nearlyIn, high);
    return _mm256_blendv_ps(result, nearlyOut, low);
  }

  __m256 half, middle, perM, perTwoMN;
};
#endif

}  // namespace portable / wide
}  // namespace platform::coverage

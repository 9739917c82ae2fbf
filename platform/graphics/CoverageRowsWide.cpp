// The row shaders eight pixels at a time, built for AVX2 (this file alone
// is compiled with it; the processor is asked before any of it runs). Lane
// for lane they do the arithmetic of the four-at-a-time build.

#include "platform/graphics/CoverageRows.h"

#if defined(__AVX2__)
#include "platform/graphics/CoverageEdges.h"
#include "platform/graphics/PremultipliedPixels.h"
#endif

namespace platform::coverage {

#if defined(__AVX2__)
namespace {

// The distances of eight pixels from x on, as `Run` defines them.
__m256 dxEight(const Run& run, int x) {
  const __m256i steps = _mm256_add_epi32(_mm256_set1_epi32(x - run.anchor), _mm256_set_epi32(7, 6, 5, 4, 3, 2, 1, 0));
  return _mm256_add_ps(_mm256_set1_ps(run.anchorDx), _mm256_cvtepi32_ps(steps));
}

bool all(__m256 mask) { return _mm256_movemask_ps(mask) == 0xFF; }
bool any(__m256 mask) { return _mm256_movemask_ps(mask) != 0; }

// Shades a run eight pixels at a time, as the four-at-a-time build does
// four: the last few pixels are worked out as a whole group, only they
// laid on.
template <typename Group>
void eachEight(const Run& run, Group group) {
  int x = run.first;
  for (; x + 8 <= run.last; x += 8) group(x, [](std::uint32_t* at, __m256i source) { pixels::blendEight(at, source); });
  if (x < run.last) {
    const int count = run.last - x;
    group(x, [count](std::uint32_t* at, __m256i source) { pixels::blendEightPart(at, source, count); });
  }
}

void ringRow(const Run& run, const RingRow& ring) {
  const RingLimits limits(ring.outer, ring.inner);
  const __m256 dy = _mm256_set1_ps(ring.dy), tiny = _mm256_set1_ps(1e-6f), zero = _mm256_setzero_ps();
  const __m256 outer = _mm256_set1_ps(ring.outer), inner = _mm256_set1_ps(ring.inner);
  const __m256 beyond = _mm256_set1_ps(limits.beyond), inHole = _mm256_set1_ps(limits.inHole);
  const __m256 solidLow = _mm256_set1_ps(limits.solidLow), solidHigh = _mm256_set1_ps(limits.solidHigh);
  const __m256i solid = pixels::coveredEight(ring.color, _mm256_set1_ps(1));
  eachEight(run, [&](int x, auto blend) {
    const __m256 dx = dxEight(run, x);
    const __m256 squared = _mm256_add_ps(_mm256_mul_ps(dx, dx), _mm256_mul_ps(dy, dy));
    if (all(_mm256_or_ps(_mm256_cmp_ps(squared, beyond, _CMP_GE_OQ), _mm256_cmp_ps(squared, inHole, _CMP_LE_OQ)))) {
      return;
    }
    if (all(_mm256_and_ps(_mm256_cmp_ps(squared, solidLow, _CMP_GE_OQ), _mm256_cmp_ps(squared, solidHigh, _CMP_LE_OQ)))) {
      blend(run.line + x, solid);
      return;
    }
    const __m256 rho = _mm256_max_ps(_mm256_sqrt_ps(squared), tiny);
    const EdgeCoverageEight edge(dx, dy);
    __m256 coverage = any(_mm256_cmp_ps(squared, solidHigh, _CMP_GT_OQ))
                          ? edge(_mm256_mul_ps(_mm256_sub_ps(outer, rho), rho))
                          : _mm256_set1_ps(1);
    if (ring.inner > 0 && any(_mm256_cmp_ps(squared, solidLow, _CMP_LT_OQ))) {
      coverage = _mm256_sub_ps(coverage, edge(_mm256_mul_ps(_mm256_sub_ps(inner, rho), rho)));
    }
    blend(run.line + x, pixels::coveredEight(ring.color, _mm256_max_ps(coverage, zero)));
  });
}

void blurredDiscRow(const Run& run, const BlurredRow& disc) {
  const __m256 dySquared = _mm256_set1_ps(disc.dySquared), scale = _mm256_set1_ps(disc.perPixel);
  const __m256 plateauSquared = _mm256_set1_ps(disc.plateauSquared);
  const __m256 last = _mm256_set1_ps(static_cast<float>(disc.entries));
  const __m256i plateau = _mm256_set1_epi32(static_cast<int>(disc.shaded[0]));
  const auto* table = reinterpret_cast<const int*>(disc.shaded);
  eachEight(run, [&](int x, auto blend) {
    const __m256 dx = dxEight(run, x);
    const __m256 squared = _mm256_add_ps(_mm256_mul_ps(dx, dx), dySquared);
    if (all(_mm256_cmp_ps(squared, plateauSquared, _CMP_LT_OQ))) {
      blend(run.line + x, plateau);
      return;
    }
    const __m256i index =
        _mm256_cvttps_epi32(_mm256_min_ps(_mm256_mul_ps(_mm256_sqrt_ps(squared), scale), last));
    blend(run.line + x, _mm256_i32gather_epi32(table, index, 4));
  });
}

void segmentRow(const Run& run, const SegmentRow& s) {
  const EdgeCoverageEight sidesEight(_mm256_set1_ps(s.nx), _mm256_set1_ps(s.ny));
  const EdgeCoverageEight endsEight(_mm256_set1_ps(s.ux), _mm256_set1_ps(s.uy));
  const __m256 beside = _mm256_set1_ps(s.half + edgeReach);
  const __m256 innerStart = _mm256_set1_ps(s.start + edgeReach), innerEnd = _mm256_set1_ps(s.end - edgeReach);
  const __m256 half = _mm256_set1_ps(s.half), start = _mm256_set1_ps(s.start), end = _mm256_set1_ps(s.end);
  const __m256 acrossRow = _mm256_set1_ps(s.acrossRow), alongRow = _mm256_set1_ps(s.alongRow);
  const __m256 nx = _mm256_set1_ps(s.nx), ux = _mm256_set1_ps(s.ux);
  eachEight(run, [&](int x, auto blend) {
    const __m256 px = dxEight(run, x);
    const __m256 across = _mm256_add_ps(_mm256_mul_ps(px, nx), acrossRow);
    if (!any(_mm256_cmp_ps(_mm256_andnot_ps(_mm256_set1_ps(-0.0f), across), beside, _CMP_LT_OQ))) return;
    const __m256 along = _mm256_add_ps(_mm256_mul_ps(px, ux), alongRow);
    const __m256 acrossCoverage =
        _mm256_sub_ps(sidesEight(_mm256_sub_ps(half, across)),
                      sidesEight(_mm256_sub_ps(_mm256_setzero_ps(), _mm256_add_ps(half, across))));
    const bool between =
        all(_mm256_and_ps(_mm256_cmp_ps(along, innerStart, _CMP_GE_OQ), _mm256_cmp_ps(along, innerEnd, _CMP_LE_OQ)));
    const __m256 alongCoverage =
        between ? _mm256_set1_ps(1)
                : _mm256_sub_ps(endsEight(_mm256_sub_ps(end, along)), endsEight(_mm256_sub_ps(start, along)));
    blend(run.line + x, pixels::coveredEight(s.color, _mm256_mul_ps(acrossCoverage, alongCoverage)));
  });
}

}  // namespace

const RowShaders* builtWideRowShaders() {
  static constexpr RowShaders shaders{ringRow, blurredDiscRow, segmentRow};
  return &shaders;
}
#else
const RowShaders* builtWideRowShaders() { return nullptr; }
#endif

}  // namespace platform::coverage

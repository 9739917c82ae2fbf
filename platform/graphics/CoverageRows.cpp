#include "platform/graphics/CoverageRows.h"

#include "platform/graphics/CoverageEdges.h"
#include "platform/graphics/PremultipliedPixels.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace platform::coverage {
namespace {

#if defined(__SSE2__)
// The distances of four pixels from x on, as `Run` defines them.
__m128 dxFour(const Run& run, int x) {
  const __m128i steps = _mm_add_epi32(_mm_set1_epi32(x - run.anchor), _mm_set_epi32(3, 2, 1, 0));
  return _mm_add_ps(_mm_set1_ps(run.anchorDx), _mm_cvtepi32_ps(steps));
}

// Shades a run four pixels at a time: `group(x, blend)` works out the
// pixels x…x + 3 and lays them on with `blend`. The last few pixels of a
// run are worked out as a whole group too, only they laid on, so every
// pixel gets the arithmetic of the groups.
template <typename Group>
void eachFour(const Run& run, Group group) {
  int x = run.first;
  for (; x + 4 <= run.last; x += 4) group(x, [](std::uint32_t* at, __m128i source) { pixels::blendFour(at, source); });
  if (x < run.last) {
    const int count = run.last - x;
    group(x, [count](std::uint32_t* at, __m128i source) { pixels::blendFourPart(at, source, count); });
  }
}
#else
using pixels::blend;
using pixels::covered;

// Without SSE2, one pixel at a time.
float dxOf(const Run& run, int x) { return run.anchorDx + static_cast<float>(x - run.anchor); }
#endif

// The edge's normal points from the centre at the pixel; distances are
// taken times the pixel's distance rho, which spares dividing by it.
void ringRow(const Run& run, const RingRow& ring) {
#if defined(__SSE2__)
  const RingLimits limits(ring.outer, ring.inner);
  const __m128 dy = _mm_set1_ps(ring.dy), tiny = _mm_set1_ps(1e-6f), zero = _mm_setzero_ps();
  const __m128 outer = _mm_set1_ps(ring.outer), inner = _mm_set1_ps(ring.inner);
  const __m128 beyond = _mm_set1_ps(limits.beyond), inHole = _mm_set1_ps(limits.inHole);
  const __m128 solidLow = _mm_set1_ps(limits.solidLow), solidHigh = _mm_set1_ps(limits.solidHigh);
  const __m128i solid = pixels::coveredFour(ring.color, _mm_set1_ps(1));
  eachFour(run, [&](int x, auto blend) {
    const __m128 dx = dxFour(run, x);
    const __m128 squared = _mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy));
    if (_mm_movemask_ps(_mm_or_ps(_mm_cmpge_ps(squared, beyond), _mm_cmple_ps(squared, inHole))) == 0xF) return;
    if (_mm_movemask_ps(_mm_and_ps(_mm_cmpge_ps(squared, solidLow), _mm_cmple_ps(squared, solidHigh))) == 0xF) {
      blend(run.line + x, solid);
      return;
    }
    // At the very centre the distances, taken times rho, must keep their sign.
    const __m128 rho = _mm_max_ps(_mm_sqrt_ps(squared), tiny);
    const EdgeCoverageFour edge(dx, dy);
    // Each edge only where some of the four pixels reach it.
    __m128 coverage = _mm_movemask_ps(_mm_cmpgt_ps(squared, solidHigh)) != 0
                          ? edge(_mm_mul_ps(_mm_sub_ps(outer, rho), rho))
                          : _mm_set1_ps(1);
    if (ring.inner > 0 && _mm_movemask_ps(_mm_cmplt_ps(squared, solidLow)) != 0) {
      coverage = _mm_sub_ps(coverage, edge(_mm_mul_ps(_mm_sub_ps(inner, rho), rho)));
    }
    blend(run.line + x, pixels::coveredFour(ring.color, _mm_max_ps(coverage, zero)));
  });
#else
  for (int x = run.first; x < run.last; ++x) {
    const float dx = dxOf(run, x);
    const float rho = std::max(std::sqrt(dx * dx + ring.dy * ring.dy), 1e-6f);
    const EdgeCoverage edge(dx, ring.dy);
    const float inside = ring.inner > 0 ? edge((ring.inner - rho) * rho) : 0;
    blend(run.line[x], covered(ring.color, edge((ring.outer - rho) * rho) - inside));
  }
#endif
}

// Distances past the table are held to its last, transparent entry.
void blurredDiscRow(const Run& run, const BlurredRow& disc) {
  const auto last = static_cast<float>(disc.entries);
#if defined(__SSE2__)
  const __m128 dySquared = _mm_set1_ps(disc.dySquared), scale = _mm_set1_ps(disc.perPixel);
  const __m128 plateauSquared = _mm_set1_ps(disc.plateauSquared), lastFour = _mm_set1_ps(last);
  const __m128i plateau = _mm_set1_epi32(static_cast<int>(disc.shaded[0]));
  eachFour(run, [&](int x, auto blend) {
    const __m128 dx = dxFour(run, x);
    const __m128 squared = _mm_add_ps(_mm_mul_ps(dx, dx), dySquared);
    if (_mm_movemask_ps(_mm_cmplt_ps(squared, plateauSquared)) == 0xF) {
      blend(run.line + x, plateau);
      return;
    }
    const __m128i index = _mm_cvttps_epi32(_mm_min_ps(_mm_mul_ps(_mm_sqrt_ps(squared), scale), lastFour));
    auto entry = [&](__m128i lanes) { return _mm_cvtsi32_si128(static_cast<int>(disc.shaded[_mm_cvtsi128_si32(lanes)])); };
    const __m128i source = _mm_unpacklo_epi64(
        _mm_unpacklo_epi32(entry(index), entry(_mm_shuffle_epi32(index, 1))),
        _mm_unpacklo_epi32(entry(_mm_shuffle_epi32(index, 2)), entry(_mm_shuffle_epi32(index, 3))));
    blend(run.line + x, source);
  });
#else
  for (int x = run.first; x < run.last; ++x) {
    const float dx = dxOf(run, x);
    const float at = std::min(std::sqrt(dx * dx + disc.dySquared) * disc.perPixel, last);
    blend(run.line[x], disc.shaded[static_cast<int>(at)]);
  }
#endif
}

void segmentRow(const Run& run, const SegmentRow& s) {
#if defined(__SSE2__)
  // The reciprocals of the lanes, taken once a row: no division waits.
  const EdgeCoverageFour sidesFour(_mm_set1_ps(s.nx), _mm_set1_ps(s.ny)), endsFour(_mm_set1_ps(s.ux), _mm_set1_ps(s.uy));
  const __m128 beside = _mm_set1_ps(s.half + edgeReach);
  const __m128 innerStart = _mm_set1_ps(s.start + edgeReach), innerEnd = _mm_set1_ps(s.end - edgeReach);
  const __m128 half = _mm_set1_ps(s.half), start = _mm_set1_ps(s.start), end = _mm_set1_ps(s.end);
  const __m128 acrossRow = _mm_set1_ps(s.acrossRow), alongRow = _mm_set1_ps(s.alongRow);
  const __m128 nx = _mm_set1_ps(s.nx), ux = _mm_set1_ps(s.ux);
  eachFour(run, [&](int x, auto blend) {
    const __m128 px = dxFour(run, x);
    const __m128 across = _mm_add_ps(_mm_mul_ps(px, nx), acrossRow);
    // Four pixels wholly beside the line are left alone.
    if (_mm_movemask_ps(_mm_cmplt_ps(_mm_andnot_ps(_mm_set1_ps(-0.0f), across), beside)) == 0) return;
    const __m128 along = _mm_add_ps(_mm_mul_ps(px, ux), alongRow);
    const __m128 acrossCoverage = _mm_sub_ps(sidesFour(_mm_sub_ps(half, across)),
                                             sidesFour(_mm_sub_ps(_mm_setzero_ps(), _mm_add_ps(half, across))));
    // Away from the ends (every pixel wholly between them) the ends cover all.
    const bool between =
        _mm_movemask_ps(_mm_and_ps(_mm_cmpge_ps(along, innerStart), _mm_cmple_ps(along, innerEnd))) == 0xF;
    const __m128 alongCoverage =
        between ? _mm_set1_ps(1) : _mm_sub_ps(endsFour(_mm_sub_ps(end, along)), endsFour(_mm_sub_ps(start, along)));
    blend(run.line + x, pixels::coveredFour(s.color, _mm_mul_ps(acrossCoverage, alongCoverage)));
  });
#else
  const EdgeCoverage sides(s.nx, s.ny), ends(s.ux, s.uy);
  for (int x = run.first; x < run.last; ++x) {
    const float px = dxOf(run, x);
    const float across = px * s.nx + s.acrossRow;
    const float along = px * s.ux + s.alongRow;
    const float coverage =
        (sides(s.half - across) - sides(-(s.half + across))) * (ends(s.end - along) - ends(s.start - along));
    blend(run.line[x], covered(s.color, coverage));
  }
#endif
}

std::atomic<const RowShaders*>& chosen() {
  static std::atomic<const RowShaders*> shaders{wideRowShaders() != nullptr ? wideRowShaders()
                                                                            : &portableRowShaders()};
  return shaders;
}

}  // namespace

const RowShaders& portableRowShaders() {
  static constexpr RowShaders shaders{ringRow, blurredDiscRow, segmentRow};
  return shaders;
}

const RowShaders* wideRowShaders() {
#if defined(__x86_64__) || defined(__i386__)
  static const bool runs = __builtin_cpu_supports("avx2");
  if (runs) return builtWideRowShaders();
#endif
  return nullptr;
}

const RowShaders& rowShaders() { return *chosen().load(std::memory_order_relaxed); }

void useRowShaders(const RowShaders& shaders) { chosen().store(&shaders, std::memory_order_relaxed); }

}  // namespace platform::coverage

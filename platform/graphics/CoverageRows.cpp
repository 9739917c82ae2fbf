// The row shaders four pixels at a time (SSE2), or one at a time where the
// build has no SSE2; and the choice between them and the eight-wide ones.

#include "platform/graphics/CoverageRows.h"

#if defined(__SSE2__)
#include "platform/graphics/CoverageRowShaders.h"
#else
#include "platform/graphics/CoverageEdges.h"
#include "platform/graphics/PremultipliedPixels.h"
#endif

#include <algorithm>
#include <atomic>
#include <cmath>

namespace platform::coverage {
namespace {

#if !defined(__SSE2__)
// Without SSE2, one pixel at a time.
using pixels::blend;
using pixels::covered;

// The distance counts from the run's anchor rather than from `first`, so a run handed on part way
// gives each pixel the same distance.
float dxOf(const Run& run, int x) { return run.anchorDx + static_cast<float>(x - run.anchor); }

// Coverage is the outer edge's minus the inner edge's. Distances are taken times rho, so the
// normal (dx, dy) needs no normalizing, and the clamp on rho keeps their sign at the centre.
void ringRow(const Run& run, const RingRow& ring) {
  for (int x = run.first; x < run.last; ++x) {
    const float dx = dxOf(run, x);
    const float rho = std::max(std::sqrt(dx * dx + ring.dy * ring.dy), 1e-6f);
    const EdgeCoverage edge(dx, ring.dy);
    const float inside = ring.inner > 0 ? edge((ring.inner - rho) * rho) : 0;
    blend(run.line[x], covered(ring.color, edge((ring.outer - rho) * rho) - inside));
  }
}

void blurredDiscRow(const Run& run, const BlurredRow& disc) {
  const auto last = static_cast<float>(disc.entries);
  for (int x = run.first; x < run.last; ++x) {
    const float dx = dxOf(run, x);
    // Distances clamp to `entries`, the transparent entry past the table, and truncation picks the
    // entry at or below. For example, with perPixel 4, a distance of 2.3 gives 9.2, which is entry
    // 9.
    const float at = std::min(std::sqrt(dx * dx + disc.dySquared) * disc.perPixel, last);
    blend(run.line[x], disc.shaded[static_cast<int>(at)]);
  }
}

void segmentRow(const Run& run, const SegmentRow& s) {
  const EdgeCoverage sides(s.nx, s.ny), ends(s.ux, s.uy);
  for (int x = run.first; x < run.last; ++x) {
    const float px = dxOf(run, x);
    const float across = px * s.nx + s.acrossRow;
    const float along = px * s.ux + s.alongRow;
    // The first factor is the part inside both long sides; the second is the part between start
    // and end.
    const float coverage =
        (sides(s.half - across) - sides(-(s.half + across))) * (ends(s.end - along) - ends(s.start - along));
    blend(run.line[x], covered(s.color, coverage));
  }
}
#endif

// The first call picks the eight-wide set where the processor runs AVX2, and the portable set
// otherwise.
std::atomic<const RowShaders*>& chosen() {
  static std::atomic<const RowShaders*> shaders{wideRowShaders() != nullptr ? wideRowShaders()
                                                                            : &portableRowShaders()};
  return shaders;
}

}  // namespace

const RowShaders& portableRowShaders() {
#if defined(__SSE2__)
  static constexpr RowShaders shaders = rowShadersOf<lanes::Lanes4>();
#else
  static constexpr RowShaders shaders{ringRow, blurredDiscRow, segmentRow};
#endif
  return shaders;
}

const RowShaders* wideRowShaders() {
#if defined(__x86_64__) || defined(__i386__)
  // The processor is asked only once.
  static const bool runs = __builtin_cpu_supports("avx2");
  if (runs) return builtWideRowShaders();
#endif
  return nullptr;
}

const RowShaders& rowShaders() { return *chosen().load(std::memory_order_relaxed); }

// Later calls to rowShaders, and so later shapes, use the stored set.
void useRowShaders(const RowShaders& shaders) { chosen().store(&shaders, std::memory_order_relaxed); }

}  // namespace platform::coverage

#pragma once
// The row shaders written once over a lane type of Lanes.h: a group of
// pixels at a time, four in CoverageRows.cpp and eight in
// CoverageRowsWide.cpp, each file instantiating its own width.
//
// The two files are built for different instruction sets, and both
// include this header. Its templates therefore sit in the build's own
// inline namespace, like everything they call: the linker keeps one copy
// of each template instance by name, and were the names the same it could
// hand the file built for SSE2 the copy built with AVX2.

#include "platform/graphics/CoverageEdges.h"
#include "platform/graphics/CoverageRows.h"
#include "platform/graphics/Lanes.h"
#include "platform/graphics/PremultipliedPixels.h"

namespace platform::coverage {
#if defined(__AVX2__)
inline namespace wide {
#else
inline namespace portable {
#endif

// The distances of a group of pixels from x on, as `Run` defines them.
template <typename L>
L dxOf(const Run& run, int x) {
  return L(run.anchorDx) + L::counting(x - run.anchor);
}

// Shades a run a group at a time: `group(x, blend)` works out the group
// of pixels from x on and lays them on with `blend`. The last few pixels
// of a run are worked out as a whole group too, only they laid on, so
// every pixel gets the same arithmetic. Inlined by force, as the pixel
// groups' blending is (see PremultipliedPixels.h).
template <typename L, typename Group>
[[gnu::always_inline]] inline void eachGroup(const Run& run, Group group) {
  using Pixels = typename L::Pixels;
  int x = run.first;
  for (; x + L::width <= run.last; x += L::width) {
    group(x, [](std::uint32_t* at, Pixels source) { pixels::blend<L>(at, source); });
  }
  if (x < run.last) {
    const int count = run.last - x;
    group(x, [count](std::uint32_t* at, Pixels source) { pixels::blendPart<L>(at, source, count); });
  }
}

// The edge's normal points from the centre at the pixel; distances are
// taken times the pixel's distance rho, which spares dividing by it.
template <typename L>
void ringRow(const Run& run, const RingRow& ring) {
  const RingLimits limits(ring.outer, ring.inner);
  const L dy(ring.dy), tiny(1e-6f), zero(0.0f), outer(ring.outer), inner(ring.inner);
  const L beyond(limits.beyond), inHole(limits.inHole), solidLow(limits.solidLow), solidHigh(limits.solidHigh);
  const auto solid = pixels::covered(ring.color, L(1.0f));
  eachGroup<L>(run, [&](int x, auto blend) {
    const L dx = dxOf<L>(run, x);
    const L squared = dx * dx + dy * dy;
    if (all((squared >= beyond) | (squared <= inHole))) return;
    if (all((squared >= solidLow) & (squared <= solidHigh))) {
      blend(run.line + x, solid);
      return;
    }
    // At the very centre the distances, taken times rho, must keep their sign.
    const L rho = max(sqrt(squared), tiny);
    const EdgeCoverageLanes<L> edge(dx, dy);
    // Each edge only where some of the group's pixels reach it.
    L coverage = any(squared > solidHigh) ? edge((outer - rho) * rho) : L(1.0f);
    if (ring.inner > 0 && any(squared < solidLow)) coverage = coverage - edge((inner - rho) * rho);
    blend(run.line + x, pixels::covered(ring.color, max(coverage, zero)));
  });
}

// Distances past the table are held to its last, transparent entry.
template <typename L>
void blurredDiscRow(const Run& run, const BlurredRow& disc) {
  using Pixels = typename L::Pixels;
  const L dySquared(disc.dySquared), scale(disc.perPixel), plateauSquared(disc.plateauSquared);
  const L last(static_cast<float>(disc.entries));
  const Pixels plateau = Pixels::all(disc.shaded[0]);
  eachGroup<L>(run, [&](int x, auto blend) {
    const L dx = dxOf<L>(run, x);
    const L squared = dx * dx + dySquared;
    if (all(squared < plateauSquared)) {
      blend(run.line + x, plateau);
      return;
    }
    blend(run.line + x, Pixels::lookUp(disc.shaded, min(sqrt(squared) * scale, last)));
  });
}

template <typename L>
void segmentRow(const Run& run, const SegmentRow& s) {
  // The reciprocals of the lanes, taken once a row: no division waits.
  const EdgeCoverageLanes<L> sides(L(s.nx), L(s.ny)), ends(L(s.ux), L(s.uy));
  const L beside(s.half + edgeReach), innerStart(s.start + edgeReach), innerEnd(s.end - edgeReach);
  const L half(s.half), start(s.start), end(s.end), zero(0.0f);
  const L acrossRow(s.acrossRow), alongRow(s.alongRow), nx(s.nx), ux(s.ux);
  eachGroup<L>(run, [&](int x, auto blend) {
    const L px = dxOf<L>(run, x);
    const L across = px * nx + acrossRow;
    // A group wholly beside the line is left alone.
    if (!any(abs(across) < beside)) return;
    const L along = px * ux + alongRow;
    const L acrossCoverage = sides(half - across) - sides(zero - (half + across));
    // Away from the ends (every pixel wholly between them) the ends cover all.
    const bool between = all((along >= innerStart) & (along <= innerEnd));
    const L alongCoverage = between ? L(1.0f) : ends(end - along) - ends(start - along);
    blend(run.line + x, pixels::covered(s.color, acrossCoverage * alongCoverage));
  });
}

// The three shaders of one width.
template <typename L>
constexpr RowShaders rowShadersOf() {
  return {ringRow<L>, blurredDiscRow<L>, segmentRow<L>};
}

}  // namespace portable / wide
}  // namespace platform::coverage

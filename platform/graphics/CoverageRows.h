#pragma once
// The inner loops of the shapes drawn by coverage: one run of a row's
// pixels shaded by a ring, a blurred disc or a straight stroke. There are
// two builds of them, four pixels at a time (SSE2, one at a time without
// it) and, where the processor runs AVX2, eight at a time; both give the
// same pixels. The shapes use the widest the processor runs.

#include <cstdint>

namespace platform::coverage {

// The pixels [first, last) of a row. Across the run, a pixel x's centre
// lies `anchorDx + (x − anchor)` from the shape's origin: worked out from
// one fixed pixel, so a run handed on part way gives every pixel the same
// distance it would have had.
struct Run {
  std::uint32_t* line = nullptr;
  int first = 0, last = 0;
  int anchor = 0;
  float anchorDx = 0;
};

// The ring between `inner` and `outer` about the origin (a disc when
// `inner` is 0), the row `dy` from it.
struct RingRow {
  float dy = 0, outer = 0, inner = 0;
  std::uint32_t color = 0;
};

// A blurred disc as a table of colours by distance from the origin,
// `perPixel` entries a pixel; `entries` and beyond are transparent, and
// every pixel whose squared distance is below `plateauSquared` has the
// first entry's colour.
struct BlurredRow {
  float dySquared = 0;
  float perPixel = 1;
  float plateauSquared = 0;
  int entries = 0;
  const std::uint32_t* shaded = nullptr;
};

// A straight stroke from the origin along the unit (ux, uy), with the
// normal (nx, ny): `half` its width each side, from `start` to `end` along.
// acrossRow and alongRow are the row's own share of the distances.
struct SegmentRow {
  float nx = 0, ny = 0, ux = 0, uy = 0;
  float half = 0, start = 0, end = 0;
  float acrossRow = 0, alongRow = 0;
  std::uint32_t color = 0;
};

struct RowShaders {
  void (*ring)(const Run&, const RingRow&);
  void (*blurredDisc)(const Run&, const BlurredRow&);
  void (*segment)(const Run&, const SegmentRow&);
};

// Four pixels at a time: runs on every processor this builds for.
const RowShaders& portableRowShaders();
// Eight at a time, or null where the processor lacks AVX2 (or the build
// has no such code).
const RowShaders* wideRowShaders();
// The eight-at-a-time build as compiled, without asking the processor.
const RowShaders* builtWideRowShaders();

// The shaders the shapes use: the widest the processor runs, unless a
// comparison chose others.
const RowShaders& rowShaders();
void useRowShaders(const RowShaders& shaders);

}  // namespace platform::coverage

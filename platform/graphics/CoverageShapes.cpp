#include "platform/graphics/CoverageShapes.h"

#include "platform/graphics/PremultipliedPixels.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace platform {
namespace {

using pixels::blend;
using pixels::covered;

// The pixel columns (or rows) [first, last).
struct Span {
  int first = 0, last = 0;
};

// The columns whose pixels reach within `low`…`high`, in the canvas.
Span columns(const PixelCanvas& canvas, double low, double high) {
  if (!(low <= high)) return {};
  const double first = std::max(std::floor(low), static_cast<double>(canvas.left));
  const double last = std::min(std::ceil(high), static_cast<double>(canvas.right));
  return {static_cast<int>(first), static_cast<int>(std::max(first, last))};
}

Span rows(const PixelCanvas& canvas, double low, double high) {
  if (!(low <= high)) return {};
  const double first = std::max(std::floor(low), static_cast<double>(canvas.top));
  const double last = std::min(std::ceil(high), static_cast<double>(canvas.bottom));
  return {static_cast<int>(first), static_cast<int>(std::max(first, last))};
}

// The run widened, inside the canvas, to whole groups of four pixels where
// it can be: the pixels added lie outside the shape, and drawing nothing
// over a pixel leaves it exactly as it was.
Span inFours(Span xs, const PixelCanvas& canvas) {
  const int missing = (4 - (xs.last - xs.first) % 4) % 4;
  const int after = std::min(missing, canvas.right - xs.last);
  const int before = std::min(missing - after, xs.first - canvas.left);
  return {xs.first - before, xs.last + after};
}

std::uint32_t* row(const PixelCanvas& canvas, int y) {
  return canvas.pixels + static_cast<std::ptrdiff_t>(y) * canvas.stride;
}

// Calls `shade(row, columns, dy)` for runs of pixels of the canvas
// holding every pixel whose centre lies within `reach` of `centre` and not
// within `hole` (and a few more); dy is the row's centre less the centre's.
template <typename Shade>
void eachRunOfRing(const PixelCanvas& canvas, Point centre, double reach, double hole, Shade shade) {
  const Span ys = rows(canvas, centre.y - reach - 0.5, centre.y + reach + 0.5);
  for (int y = ys.first; y < ys.last; ++y) {
    const double dy = y + 0.5 - centre.y;
    const double outside = reach * reach - dy * dy;
    if (outside < 0) continue;
    const double half = std::sqrt(outside);
    const double inside = hole > 0 ? hole * hole - dy * dy : -1;
    const double holeHalf = inside > 0 ? std::sqrt(inside) : -1;
    std::uint32_t* line = row(canvas, y);
    // Pixel x has its centre at x + 0.5.
    if (holeHalf > 0) {
      const Span left = inFours(columns(canvas, centre.x - half - 0.5, centre.x - holeHalf - 0.5), canvas);
      Span right = inFours(columns(canvas, centre.x + holeHalf - 0.5, centre.x + half - 0.5), canvas);
      // Widened, the two runs must not both draw one pixel.
      right.first = std::max(right.first, left.last);
      shade(line, left, dy);
      if (right.first < right.last) shade(line, right, dy);
    } else {
      shade(line, inFours(columns(canvas, centre.x - half - 0.5, centre.x + half - 0.5), canvas), dy);
    }
  }
}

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

// The pixels `xs` of a row, its first pixel `dx` and the row `dy` from a
// centre, covered by the ring between `inner` and `outer` (a disc when
// `inner` is 0) in `color`. The edge's normal points from the centre at
// the pixel; distances are taken times the pixel's distance rho, which
// spares dividing by it.
void shadeRing(std::uint32_t* line, Span xs, float dx, float dy, float outer, float inner, std::uint32_t color) {
  int x = xs.first;
#if defined(__SSE2__)
  const __m128 dyFour = _mm_set1_ps(dy), tiny = _mm_set1_ps(1e-6f), zero = _mm_setzero_ps();
  const __m128 outerFour = _mm_set1_ps(outer), innerFour = _mm_set1_ps(inner);
  auto squaredOr = [](float r, float none) { return r > 0 ? r * r : none; };
  const float reach = edgeReach;
  const __m128 beyond = _mm_set1_ps((outer + reach) * (outer + reach));
  const __m128 inHole = _mm_set1_ps(inner > 0 ? squaredOr(inner - reach, -1) : -1);
  const __m128 solidLow = _mm_set1_ps(inner > 0 ? squaredOr(inner + reach, 0) : -1);
  const __m128 solidHigh = _mm_set1_ps(squaredOr(outer - reach, -2));
  const __m128i solid = pixels::coveredFour(color, _mm_set1_ps(1));
  __m128 dxFour = _mm_add_ps(_mm_set1_ps(dx), _mm_set_ps(3, 2, 1, 0));
  for (; x + 4 <= xs.last; x += 4, dxFour = _mm_add_ps(dxFour, _mm_set1_ps(4))) {
    const __m128 squared = _mm_add_ps(_mm_mul_ps(dxFour, dxFour), _mm_mul_ps(dyFour, dyFour));
    if (_mm_movemask_ps(_mm_or_ps(_mm_cmpge_ps(squared, beyond), _mm_cmple_ps(squared, inHole))) == 0xF) continue;
    if (_mm_movemask_ps(_mm_and_ps(_mm_cmpge_ps(squared, solidLow), _mm_cmple_ps(squared, solidHigh))) == 0xF) {
      pixels::blendFour(line + x, solid);
      continue;
    }
    // At the very centre the distances, taken times rho, must keep their sign.
    const __m128 rho = _mm_max_ps(_mm_sqrt_ps(squared), tiny);
    const EdgeCoverageFour edge(dxFour, dyFour);
    // Each edge only where some of the four pixels reach it.
    __m128 coverage = _mm_movemask_ps(_mm_cmpgt_ps(squared, solidHigh)) != 0
                          ? edge(_mm_mul_ps(_mm_sub_ps(outerFour, rho), rho))
                          : _mm_set1_ps(1);
    if (inner > 0 && _mm_movemask_ps(_mm_cmplt_ps(squared, solidLow)) != 0) {
      coverage = _mm_sub_ps(coverage, edge(_mm_mul_ps(_mm_sub_ps(innerFour, rho), rho)));
    }
    pixels::blendFour(line + x, pixels::coveredFour(color, _mm_max_ps(coverage, zero)));
  }
  dx += static_cast<float>(x - xs.first);
#endif
  for (; x < xs.last; ++x, dx += 1) {
    const float rho = std::max(std::sqrt(dx * dx + dy * dy), 1e-6f);
    const EdgeCoverage edge(dx, dy);
    blend(line[x], covered(color, edge((outer - rho) * rho) - (inner > 0 ? edge((inner - rho) * rho) : 0)));
  }
}

// Scratch memory kept from one blurred disc to the next on each thread.
struct BlurScratch {
  std::vector<float> chord, weight, profile;
  std::vector<std::uint32_t> shaded;
};

BlurScratch& blurScratch() {
  thread_local BlurScratch scratch;
  return scratch;
}

}  // namespace

void fillDisc(const PixelCanvas& canvas, Point centre, double radius, std::uint32_t color) {
  if (!(radius > 0) || (color >> 24) == 0) return;
  eachRunOfRing(canvas, centre, radius + edgeReach, 0, [&](std::uint32_t* line, Span xs, double dy) {
    shadeRing(line, xs, static_cast<float>(xs.first + 0.5 - centre.x), static_cast<float>(dy),
              static_cast<float>(radius), 0, color);
  });
}

void strokeCircle(const PixelCanvas& canvas, Point centre, double radius, double width, std::uint32_t color) {
  if (!(width > 0) || !(radius >= 0) || (color >> 24) == 0) return;
  const double outer = radius + width / 2;
  const double inner = std::max(radius - width / 2, 0.0);
  eachRunOfRing(canvas, centre, outer + edgeReach, inner - edgeReach, [&](std::uint32_t* line, Span xs, double dy) {
    shadeRing(line, xs, static_cast<float>(xs.first + 0.5 - centre.x), static_cast<float>(dy),
              static_cast<float>(outer), static_cast<float>(inner), color);
  });
}

void strokeSegment(const PixelCanvas& canvas, Point from, Point to, double width, bool squareCaps,
                   std::uint32_t color) {
  const double length = std::hypot(to.x - from.x, to.y - from.y);
  if (!(width > 0) || !(length > 0) || (color >> 24) == 0) return;
  const double ux = (to.x - from.x) / length, uy = (to.y - from.y) / length;
  const double nx = -uy, ny = ux;
  const double half = width / 2;
  const EdgeCoverage sides(static_cast<float>(nx), static_cast<float>(ny));
  const EdgeCoverage ends(static_cast<float>(ux), static_cast<float>(uy));
  const double start = squareCaps ? -half : 0;
  const double end = squareCaps ? length + half : length;
  // Pixels reached: across within half + 1, along within the ends + 1.
  const double acrossReach = half + 1;
  const double alongLow = start - 1, alongHigh = end + 1;
  const double top = std::min(from.y, to.y) - half - 1, bottom = std::max(from.y, to.y) + half + 1;
  const double perNx = 1 / nx, perUx = 1 / ux;
  const Span ys = rows(canvas, top, bottom);
  for (int y = ys.first; y < ys.last; ++y) {
    const double py = y + 0.5 - from.y;
    // Along the row the distances across and along change linearly with x:
    // the row's pixels within both reaches form one run.
    double low = -1e300, high = 1e300;
    auto within = [&](double slope, double perSlope, double offset, double lo, double hi) {
      if (std::abs(slope) < 1e-12) {
        if (offset < lo || offset > hi) low = 1, high = 0;
        return;
      }
      double a = (lo - offset) * perSlope, b = (hi - offset) * perSlope;
      if (a > b) std::swap(a, b);
      low = std::max(low, a);
      high = std::min(high, b);
    };
    within(nx, perNx, py * ny, -acrossReach, acrossReach);
    within(ux, perUx, py * uy, alongLow, alongHigh);
    const Span xs = inFours(columns(canvas, from.x + low - 0.5, from.x + high + 0.5), canvas);
    std::uint32_t* line = row(canvas, y);
    int x = xs.first;
#if defined(__SSE2__)
    {
      const EdgeCoverageFour sidesFour(sides), endsFour(ends);
      const __m128 besideFour = _mm_set1_ps(static_cast<float>(half) + edgeReach);
      const __m128 innerStart = _mm_set1_ps(static_cast<float>(start) + edgeReach);
      const __m128 innerEnd = _mm_set1_ps(static_cast<float>(end) - edgeReach);
      const __m128 halfFour = _mm_set1_ps(static_cast<float>(half));
      const __m128 startFour = _mm_set1_ps(static_cast<float>(start)), endFour = _mm_set1_ps(static_cast<float>(end));
      __m128 px = _mm_add_ps(_mm_set1_ps(static_cast<float>(x + 0.5 - from.x)), _mm_set_ps(3, 2, 1, 0));
      const __m128 acrossRow = _mm_set1_ps(static_cast<float>(py * ny)), alongRow = _mm_set1_ps(static_cast<float>(py * uy));
      const __m128 nxFour = _mm_set1_ps(static_cast<float>(nx)), uxFour = _mm_set1_ps(static_cast<float>(ux));
      for (; x + 4 <= xs.last; x += 4, px = _mm_add_ps(px, _mm_set1_ps(4))) {
        const __m128 across = _mm_add_ps(_mm_mul_ps(px, nxFour), acrossRow);
        // Four pixels wholly beside the line are left alone.
        if (_mm_movemask_ps(_mm_cmplt_ps(_mm_andnot_ps(_mm_set1_ps(-0.0f), across), besideFour)) == 0) continue;
        const __m128 along = _mm_add_ps(_mm_mul_ps(px, uxFour), alongRow);
        const __m128 acrossCoverage = _mm_sub_ps(sidesFour(_mm_sub_ps(halfFour, across)),
                                                 sidesFour(_mm_sub_ps(_mm_setzero_ps(), _mm_add_ps(halfFour, across))));
        // Away from the ends (every pixel wholly between them) the ends cover all.
        const bool between = _mm_movemask_ps(_mm_and_ps(_mm_cmpge_ps(along, innerStart), _mm_cmple_ps(along, innerEnd))) == 0xF;
        const __m128 alongCoverage =
            between ? _mm_set1_ps(1)
                    : _mm_sub_ps(endsFour(_mm_sub_ps(endFour, along)), endsFour(_mm_sub_ps(startFour, along)));
        pixels::blendFour(line + x, pixels::coveredFour(color, _mm_mul_ps(acrossCoverage, alongCoverage)));
      }
    }
#endif
    for (; x < xs.last; ++x) {
      const double px = x + 0.5 - from.x;
      const auto across = static_cast<float>(px * nx + py * ny);
      const double along = px * ux + py * uy;
      const auto h = static_cast<float>(half);
      const float coverage = (sides(h - across) - sides(-h - across)) *
                             (ends(static_cast<float>(end - along)) - ends(static_cast<float>(start - along)));
      blend(line[x], covered(color, coverage));
    }
  }
}

void fillBlurredDisc(const PixelCanvas& canvas, Point centre, double radius, double sigma, std::uint32_t color) {
  if (!(radius > 0) || (color >> 24) == 0) return;
  if (!(sigma > 0)) {
    fillDisc(canvas, centre, radius, color);
    return;
  }
  // Blurred, the disc is the same at every angle. Its profile along a line
  // through the centre is the Gaussian across that line (taken whole by the
  // error function over each chord) summed along the line: worked out at
  // steps of a quarter deviation (at most a pixel), then laid into a table
  // by the distance from the centre.
  BlurScratch& scratch = blurScratch();
  const double step = std::min(1.0, sigma / 4);
  const double reach = radius + 3 * sigma + 1;
  const int chords = static_cast<int>(std::ceil(radius / step));
  scratch.chord.assign(2 * static_cast<std::size_t>(chords), 0);
  const double perDeviation = 1 / (sigma * std::numbers::sqrt2);
  // The steps lie evenly about the centre: step −k − 1 mirrors step k.
  for (int k = 0; k < chords; ++k) {
    // The part of this step inside the disc, and the chord at its middle.
    const double inLow = k * step, inHigh = std::min((k + 1) * step, radius);
    if (!(inHigh > inLow)) continue;
    const double x = (inLow + inHigh) / 2;
    const double halfChord = std::sqrt(std::max(0.0, radius * radius - x * x));
    const float value = std::erf(static_cast<float>(halfChord * perDeviation)) * static_cast<float>((inHigh - inLow) / step);
    scratch.chord[static_cast<std::size_t>(chords + k)] = value;
    scratch.chord[static_cast<std::size_t>(chords - k - 1)] = value;
  }
  // The chord step k has its middle at (k + 0.5) × step, the profile's
  // point j at j × step: the kernel is taken at offsets (m + 0.5) × step,
  // m = k − j, symmetric about m = −0.5. From one offset to the next the
  // Gaussian changes by a factor that itself changes by a constant one.
  const int taps = static_cast<int>(std::ceil(4 * sigma / step));
  scratch.weight.assign(2 * static_cast<std::size_t>(taps), 0);
  const double spread = step * step / (sigma * sigma);
  const double change = std::exp(-spread);
  double w = std::exp(-spread / 8), factor = change, total = 0;
  for (int m = 0; m < taps; ++m, w *= factor, factor *= change) {
    scratch.weight[static_cast<std::size_t>(taps + m)] = static_cast<float>(w);
    scratch.weight[static_cast<std::size_t>(taps - m - 1)] = static_cast<float>(w);
    total += 2 * w;
  }
  const int samples = static_cast<int>(std::ceil(reach / step)) + 2;
  scratch.profile.assign(static_cast<std::size_t>(samples), 0);
  for (int j = 0; j < samples; ++j) {
    float sum = 0;
    const int kLow = std::max(-chords, j - taps), kHigh = std::min(chords - 1, j + taps - 1);
    const float* chord = scratch.chord.data() + chords;
    const float* weight = scratch.weight.data() + taps - j;
    // Four sums side by side, so the additions need not wait on each other.
    float sums[4] = {0, 0, 0, 0};
    int k = kLow;
    for (; k + 3 <= kHigh; k += 4) {
      for (int lane = 0; lane < 4; ++lane) sums[lane] += chord[k + lane] * weight[k + lane];
    }
    for (; k <= kHigh; ++k) sum += chord[k] * weight[k];
    sum += (sums[0] + sums[1]) + (sums[2] + sums[3]);
    scratch.profile[static_cast<std::size_t>(j)] = std::min(1.0f, static_cast<float>(sum / total));
  }
  // shaded[i]: the colour over the i-th step of distance; one more entry,
  // transparent, for everything beyond. Steps fine enough that the
  // steepest part of the profile (1 / (σ √(2π)) per pixel, times the
  // colour's alpha) moves less than a level within one. The faint end of the tail rounds to nothing: the
  // table, and the pixels drawn, stop where it does.
  const double perPixel = std::clamp(std::ceil(51 * (color >> 24) / 255.0 / sigma), 2.0, 64.0);
  int entries = static_cast<int>(std::ceil(reach * perPixel));
  scratch.shaded.assign(static_cast<std::size_t>(entries) + 1, 0);
  for (int i = 0; i < entries; ++i) {
    const double at = (i + 0.5) / perPixel / step;
    const int j = std::min(static_cast<int>(at), samples - 2);
    const double f = std::min(1.0, at - j);
    const double value =
        scratch.profile[static_cast<std::size_t>(j)] * (1 - f) + scratch.profile[static_cast<std::size_t>(j) + 1] * f;
    scratch.shaded[static_cast<std::size_t>(i)] = covered(color, value);
  }
  while (entries > 0 && scratch.shaded[static_cast<std::size_t>(entries) - 1] == 0) --entries;
  if (entries == 0) return;
  const std::uint32_t* shaded = scratch.shaded.data();
  const double end = entries / perPixel;
  // Near the middle the colour is one and the same out to `plateau`.
  int plateau = 0;
  while (plateau < entries && shaded[plateau] == shaded[0]) ++plateau;
#if defined(__SSE2__)
  const __m128 plateauSquared = _mm_set1_ps(static_cast<float>(plateau * plateau / (perPixel * perPixel)));
  const __m128i plateauFour = _mm_set1_epi32(static_cast<int>(shaded[0]));
#endif
  eachRunOfRing(canvas, centre, end, 0, [&](std::uint32_t* line, Span xs, double dy) {
    int x = xs.first;
#if defined(__SSE2__)
    // Four pixels at a time; distances past the table are held to its
    // last, transparent entry.
    const __m128 dySquared = _mm_set1_ps(static_cast<float>(dy * dy));
    const __m128 scale = _mm_set1_ps(static_cast<float>(perPixel));
    const __m128 last = _mm_set1_ps(static_cast<float>(entries));
    __m128 dx = _mm_add_ps(_mm_set1_ps(static_cast<float>(x + 0.5 - centre.x)), _mm_set_ps(3, 2, 1, 0));
    for (; x + 4 <= xs.last; x += 4, dx = _mm_add_ps(dx, _mm_set1_ps(4))) {
      const __m128 squared = _mm_add_ps(_mm_mul_ps(dx, dx), dySquared);
      if (_mm_movemask_ps(_mm_cmplt_ps(squared, plateauSquared)) == 0xF) {
        pixels::blendFour(line + x, plateauFour);
        continue;
      }
      const __m128 at = _mm_mul_ps(_mm_sqrt_ps(squared), scale);
      const __m128i index = _mm_cvttps_epi32(_mm_min_ps(at, last));
      auto entry = [&](__m128i lanes) { return _mm_cvtsi32_si128(static_cast<int>(shaded[_mm_cvtsi128_si32(lanes)])); };
      const __m128i source = _mm_unpacklo_epi64(
          _mm_unpacklo_epi32(entry(index), entry(_mm_shuffle_epi32(index, 1))),
          _mm_unpacklo_epi32(entry(_mm_shuffle_epi32(index, 2)), entry(_mm_shuffle_epi32(index, 3))));
      pixels::blendFour(line + x, source);
    }
#endif
    for (; x < xs.last; ++x) {
      const double dx = x + 0.5 - centre.x;
      const double at = std::sqrt(dx * dx + dy * dy) * perPixel;
      blend(line[x], shaded[static_cast<std::size_t>(std::min(at, static_cast<double>(entries)))]);
    }
  });
}

}  // namespace platform

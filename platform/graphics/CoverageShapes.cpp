#include "platform/graphics/CoverageShapes.h"

#include "platform/graphics/CoverageEdges.h"
#include "platform/graphics/CoverageRows.h"
#include "platform/graphics/PremultipliedPixels.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace platform {
namespace {

using coverage::edgeReach;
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

// The columns `xs` of a row, pixel x's centre x + 0.5 − `originX` across.
coverage::Run runOf(std::uint32_t* line, Span xs, double originX) {
  return {line, xs.first, xs.last, xs.first, static_cast<float>(xs.first + 0.5 - originX)};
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

// Scratch memory kept from one blurred disc to the next on each thread.
struct BlurScratch {
  std::vector<float> chord, weight, profile;
  std::vector<std::uint32_t> shaded;
};

// The error function for x ≥ 0 to within 3e-7 (Abramowitz and Stegun
// 7.1.28): a polynomial and a division, so a loop of them runs several at
// a time where a library call would run one.
float errorFunction(float x) {
  float p = 1 + x * (0.0705230784f +
                     x * (0.0422820123f + x * (0.0092705272f + x * (0.0001520143f + x * (0.0002765672f + x * 0.0000430638f)))));
  p *= p;
  p *= p;
  p *= p;
  p *= p;
  return 1 - 1 / p;
}

// shaded[i] for i < count (four at a time, so up to the next multiple of
// four): `color` over the profile at (i + 0.5) × `perEntry` samples, taken
// linearly between them; past its last sample, the last.
void shadeProfile(const std::vector<float>& profile, float perEntry, std::uint32_t color, std::uint32_t* shaded,
                  int count) {
  const auto lastStart = static_cast<float>(profile.size() - 2);
#if defined(__SSE2__)
  const __m128 step = _mm_set1_ps(perEntry), latest = _mm_set1_ps(lastStart), one = _mm_set1_ps(1);
  for (int i = 0; i < count; i += 4) {
    const __m128 index = _mm_add_ps(_mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(i), _mm_set_epi32(3, 2, 1, 0))),
                                    _mm_set1_ps(0.5f));
    const __m128 at = _mm_mul_ps(index, step);
    const __m128i sample = _mm_cvttps_epi32(_mm_min_ps(at, latest));
    const __m128 f = _mm_min_ps(one, _mm_sub_ps(at, _mm_cvtepi32_ps(sample)));
    alignas(16) int j[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(j), sample);
    const __m128 low = _mm_setr_ps(profile[j[0]], profile[j[1]], profile[j[2]], profile[j[3]]);
    const __m128 high = _mm_setr_ps(profile[j[0] + 1], profile[j[1] + 1], profile[j[2] + 1], profile[j[3] + 1]);
    const __m128 value = _mm_add_ps(low, _mm_mul_ps(_mm_sub_ps(high, low), f));
    pixels::covered(color, lanes::Lanes4(value)).store(shaded + i);
  }
#else
  for (int i = 0; i < count; ++i) {
    const float at = (static_cast<float>(i) + 0.5f) * perEntry;
    const auto j = static_cast<std::size_t>(std::min(at, lastStart));
    const float f = std::min(1.0f, at - static_cast<float>(j));
    shaded[i] = covered(color, profile[j] + (profile[j + 1] - profile[j]) * f);
  }
#endif
}

BlurScratch& blurScratch() {
  thread_local BlurScratch scratch;
  return scratch;
}

}  // namespace

void fillDisc(const PixelCanvas& canvas, Point centre, double radius, std::uint32_t color) {
  strokeCircle(canvas, centre, radius / 2, radius, color);
}

void strokeCircle(const PixelCanvas& canvas, Point centre, double radius, double width, std::uint32_t color) {
  if (!(width > 0) || !(radius >= 0) || (color >> 24) == 0) return;
  const double outer = radius + width / 2;
  const double inner = std::max(radius - width / 2, 0.0);
  const auto shade = coverage::rowShaders().ring;
  eachRunOfRing(canvas, centre, outer + edgeReach, inner - edgeReach, [&](std::uint32_t* line, Span xs, double dy) {
    shade(runOf(line, xs, centre.x), {static_cast<float>(dy), static_cast<float>(outer), static_cast<float>(inner), color});
  });
}

void strokeSegment(const PixelCanvas& canvas, Point from, Point to, double width, bool squareCaps,
                   std::uint32_t color) {
  // The library's hypot guards against overflow at a cost a stroke of
  // pixels need not pay; a length past every finite one draws nothing.
  const double length = std::sqrt((to.x - from.x) * (to.x - from.x) + (to.y - from.y) * (to.y - from.y));
  if (!(width > 0) || !(length > 0) || !std::isfinite(length) || (color >> 24) == 0) return;
  const double ux = (to.x - from.x) / length, uy = (to.y - from.y) / length;
  const double nx = -uy, ny = ux;
  const double half = width / 2;
  const double start = squareCaps ? -half : 0;
  const double end = squareCaps ? length + half : length;
  // Pixels reached: their centres within half a pixel's diagonal of the
  // stroke, across and along.
  const double acrossReach = half + edgeReach;
  const double alongLow = start - edgeReach, alongHigh = end + edgeReach;
  const double top = std::min(from.y, to.y) - half - 1, bottom = std::max(from.y, to.y) + half + 1;
  const double perNx = 1 / nx, perUx = 1 / ux;
  const auto shade = coverage::rowShaders().segment;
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
    shade(runOf(row(canvas, y), xs, from.x), {static_cast<float>(nx), static_cast<float>(ny), static_cast<float>(ux),
                                             static_cast<float>(uy), static_cast<float>(half), static_cast<float>(start),
                                             static_cast<float>(end), static_cast<float>(py * ny),
                                             static_cast<float>(py * uy), color});
  }
}

void fillBlurredDisc(const PixelCanvas& canvas, Point centre, double radius, double sigma, std::uint32_t color) {
  if (!(radius > 0) || (color >> 24) == 0) return;
  // A blur finer than this moves no pixel by half a level (an edge's pixel
  // by at most σ/√(2π)), while the profile below, worked out in steps of a
  // quarter deviation, would take memory and time without bound as the
  // deviation shrinks.
  constexpr double finestBlur = 1.0 / 256;
  if (!(sigma >= finestBlur)) {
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
  // Each step's weight is its part inside the disc (the last may be cut
  // short), its chord the one at that part's middle.
  float* chord = scratch.chord.data() + chords;
  for (int k = 0; k < chords; ++k) {
    const double inLow = k * step, inHigh = std::min((k + 1) * step, radius);
    const double x = (inLow + inHigh) / 2;
    const double halfChord = std::sqrt(std::max(0.0, radius * radius - x * x));
    chord[k] = errorFunction(static_cast<float>(halfChord * perDeviation)) *
               static_cast<float>(std::max(0.0, inHigh - inLow) / step);
  }
  std::reverse_copy(chord, chord + chords, scratch.chord.data());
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
  // Room for a last group of four whole, and the transparent entry.
  scratch.shaded.assign(static_cast<std::size_t>(entries) + 4, 0);
  shadeProfile(scratch.profile, static_cast<float>(1 / (perPixel * step)), color, scratch.shaded.data(), entries);
  std::fill(scratch.shaded.begin() + entries, scratch.shaded.end(), 0);
  while (entries > 0 && scratch.shaded[static_cast<std::size_t>(entries) - 1] == 0) --entries;
  if (entries == 0) return;
  const std::uint32_t* shaded = scratch.shaded.data();
  const double end = entries / perPixel;
  // Near the middle the colour is one and the same out to `plateau`.
  int plateau = 0;
  while (plateau < entries && shaded[plateau] == shaded[0]) ++plateau;
  coverage::BlurredRow disc;
  disc.perPixel = static_cast<float>(perPixel);
  disc.plateauSquared = static_cast<float>(plateau * plateau / (perPixel * perPixel));
  disc.entries = entries;
  disc.shaded = shaded;
  const auto shade = coverage::rowShaders().blurredDisc;
  eachRunOfRing(canvas, centre, end, 0, [&](std::uint32_t* line, Span xs, double dy) {
    disc.dySquared = static_cast<float>(dy * dy);
    shade(runOf(line, xs, centre.x), disc);
  });
}

}  // namespace platform

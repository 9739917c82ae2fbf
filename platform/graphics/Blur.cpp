#include "platform/graphics/Blur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {
namespace {

// Memory the blur works in, kept from one blur to the next on each thread:
// fresh memory costs a page fault per page the first time it is touched,
// which for the small images of a glow costs more than the blur itself.
struct Workspace {
  std::vector<std::uint8_t> padded, scratch, transposed;
  std::vector<std::uint16_t> sums;
  std::vector<std::uint32_t> wideSums;
};

Workspace& workspace() {
  thread_local Workspace space;
  return space;
}

// `vector` holding at least `size` elements, the first `size` zero.
template <typename T>
T* cleared(std::vector<T>& vector, std::size_t size) {
  if (vector.size() < size) vector.resize(size);
  std::fill_n(vector.data(), size, T{});
  return vector.data();
}

// `vector` holding at least `size` elements, left as they are.
template <typename T>
T* sized(std::vector<T>& vector, std::size_t size) {
  if (vector.size() < size) vector.resize(size);
  return vector.data();
}

// The columns are summed sixteen at a time (the rows the passes see are
// whole multiples of sixteen bytes), with SSE2 where the processor has it.
constexpr int lanes = 16;

// Boxes up to this wide keep their running sums in 16 bits (255 × 255 plus
// the rounding fits); wider ones, far beyond any glow or shadow, in 32.
constexpr int widestNarrowBox = 255;

template <typename Sum>
void addRow(Sum* sums, const std::uint8_t* row, int length) {
  for (int k = 0; k < length; ++k) sums[k] = static_cast<Sum>(sums[k] + row[k]);
}

template <typename Sum>
void subtractRow(Sum* sums, const std::uint8_t* row, int length) {
  for (int k = 0; k < length; ++k) sums[k] = static_cast<Sum>(sums[k] - row[k]);
}

// The rounded means over a box of 2r + 1 rows: (sum + r) times the box's
// reciprocal, rounded up, in fixed point (16 bits for narrow boxes, 32 for
// wide ones). That is the rounded quotient, except in 16 bits for boxes
// wider than 16 rows, which may come out one level above it (held to 255).
template <typename Sum>
void storeMeans(std::uint8_t* row, const Sum* sums, int length, int r) {
  constexpr int shift = 8 * sizeof(Sum);
  const auto width = static_cast<std::uint64_t>(2 * r + 1);
  const std::uint64_t scale = ((std::uint64_t{1} << shift) + width - 1) / width;
  for (int k = 0; k < length; ++k) row[k] = static_cast<std::uint8_t>(((sums[k] + static_cast<std::uint64_t>(r)) * scale) >> shift);
}

#if defined(__SSE2__)
template <>
void addRow(std::uint16_t* sums, const std::uint8_t* row, int length) {
  const __m128i zero = _mm_setzero_si128();
  for (int k = 0; k < length; k += lanes) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + k));
    auto* low = reinterpret_cast<__m128i*>(sums + k);
    auto* high = reinterpret_cast<__m128i*>(sums + k + 8);
    _mm_storeu_si128(low, _mm_add_epi16(_mm_loadu_si128(low), _mm_unpacklo_epi8(bytes, zero)));
    _mm_storeu_si128(high, _mm_add_epi16(_mm_loadu_si128(high), _mm_unpackhi_epi8(bytes, zero)));
  }
}

template <>
void subtractRow(std::uint16_t* sums, const std::uint8_t* row, int length) {
  const __m128i zero = _mm_setzero_si128();
  for (int k = 0; k < length; k += lanes) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + k));
    auto* low = reinterpret_cast<__m128i*>(sums + k);
    auto* high = reinterpret_cast<__m128i*>(sums + k + 8);
    _mm_storeu_si128(low, _mm_sub_epi16(_mm_loadu_si128(low), _mm_unpacklo_epi8(bytes, zero)));
    _mm_storeu_si128(high, _mm_sub_epi16(_mm_loadu_si128(high), _mm_unpackhi_epi8(bytes, zero)));
  }
}

template <>
void storeMeans(std::uint8_t* row, const std::uint16_t* sums, int length, int r) {
  const auto width = static_cast<std::uint32_t>(2 * r + 1);
  const __m128i bias = _mm_set1_epi16(static_cast<short>(r));
  const __m128i scale = _mm_set1_epi16(static_cast<short>(((1u << 16) + width - 1) / width));
  for (int k = 0; k < length; k += lanes) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + k));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + k + 8));
    const __m128i means = _mm_packus_epi16(_mm_mulhi_epu16(_mm_add_epi16(low, bias), scale),
                                           _mm_mulhi_epu16(_mm_add_epi16(high, bias), scale));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + k), means);
  }
}
#endif

// Widths of three boxes whose succession has the variance of a Gaussian with
// standard deviation `sigma`.
std::array<int, 3> boxWidths(double sigma) {
  constexpr int passes = 3;
  const double ideal = std::sqrt(12 * sigma * sigma / passes + 1);
  int lower = static_cast<int>(std::floor(ideal));
  if (lower % 2 == 0) --lower;
  const int upper = lower + 2;
  const double m = (12 * sigma * sigma - passes * lower * lower - 4.0 * passes * lower - 3.0 * passes) / (-4.0 * lower - 4);
  const int lowerCount = static_cast<int>(std::lround(m));
  std::array<int, 3> widths{};
  for (int i = 0; i < passes; ++i) widths[i] = i < lowerCount ? lower : upper;
  return widths;
}

// How far the three boxes together reach.
int margin(const std::array<int, 3>& widths) { return (widths[0] - 1) / 2 + (widths[1] - 1) / 2 + (widths[2] - 1) / 2; }

// One box pass down every column at once, row by row, from `in` to `out`
// (both `height` rows of `length` bytes, a multiple of the lanes, `stride`
// apart): the running sums of a whole row move together, which keeps the
// memory in order.
template <typename Sum>
void boxColumns(const std::uint8_t* in, std::uint8_t* out, int length, int height, int stride, int r, Sum* sums) {
  auto row = [stride](auto* base, int y) { return base + static_cast<std::ptrdiff_t>(y) * stride; };
  std::fill_n(sums, length, Sum{0});
  for (int y = 0; y <= std::min(r, height - 1); ++y) addRow(sums, row(in, y), length);
  for (int y = 0; y < height; ++y) {
    storeMeans(row(out, y), sums, length, r);
    if (y + r + 1 < height) addRow(sums, row(in, y + r + 1), length);
    if (y - r >= 0) subtractRow(sums, row(in, y - r), length);
  }
}

// Three box passes down the columns of `rows` rows of `length` bytes,
// `stride` apart, in place (through the workspace's scratch rows).
void blurColumns(std::uint8_t* pixels, int length, int rows, int stride, const std::array<int, 3>& widths) {
  Workspace& space = workspace();
  std::uint8_t* from = pixels;
  std::uint8_t* to = sized(space.scratch, static_cast<std::size_t>(stride) * rows);
  for (int w : widths) {
    const int r = (w - 1) / 2;
    // A box one pixel wide changes nothing.
    if (r == 0) continue;
    if (w <= widestNarrowBox) {
      boxColumns(from, to, length, rows, stride, r, sized(space.sums, static_cast<std::size_t>(length)));
    } else {
      boxColumns(from, to, length, rows, stride, r, sized(space.wideSums, static_cast<std::size_t>(length)));
    }
    std::swap(from, to);
  }
  if (from != pixels) std::copy_n(from, static_cast<std::size_t>(stride) * rows, pixels);
}

// `height` rows of `width` pixels of `Channels` bytes turned into `width`
// rows of `height` pixels (the pixel size fixed, so each copy is one move).
template <int Channels>
void transposePixels(const std::uint8_t* in, std::uint8_t* out, int width, int height) {
  const std::ptrdiff_t inStride = static_cast<std::ptrdiff_t>(width) * Channels;
  const std::ptrdiff_t outStride = static_cast<std::ptrdiff_t>(height) * Channels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) std::memcpy(out + x * outStride + y * Channels, in + y * inStride + x * Channels, Channels);
  }
}

void transpose(const std::uint8_t* in, std::uint8_t* out, int width, int height, int channels) {
  switch (channels) {
    case 1: transposePixels<1>(in, out, width, height); return;
    case 2: transposePixels<2>(in, out, width, height); return;
    case 3: transposePixels<3>(in, out, width, height); return;
    case 4: transposePixels<4>(in, out, width, height); return;
    default: break;
  }
  const std::ptrdiff_t inStride = static_cast<std::ptrdiff_t>(width) * channels;
  const std::ptrdiff_t outStride = static_cast<std::ptrdiff_t>(height) * channels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) std::copy_n(in + y * inStride + x * channels, channels, out + x * outStride + y * channels);
  }
}

// A packed image with a transparent margin around it, which catches what the
// boxes spread past the picture's edges and hands it back to the next pass,
// as if the picture lay on an endless transparent plane. Its rows and
// columns are whole numbers of lanes (the extra pixels are margin too).
struct Padded {
  int channels, margin, width, height;
  std::uint8_t* pixels;

  static int rounded(int length, int channels) {
    const int unit = lanes / std::gcd(lanes, channels);
    return (length + unit - 1) / unit * unit;
  }

  Padded(int innerWidth, int innerHeight, int channels, int margin)
      : channels(channels),
        margin(margin),
        width(rounded(innerWidth + 2 * margin, channels)),
        height(rounded(innerHeight + 2 * margin, channels)),
        pixels(cleared(workspace().padded, size())) {}

  std::size_t size() const { return static_cast<std::size_t>(width) * height * channels; }

  int stride() const { return width * channels; }
  // The first byte of inner row `y` (which may lie in the margin).
  std::uint8_t* row(int y) { return pixels + static_cast<std::ptrdiff_t>(y + margin) * stride() + margin * channels; }

  // Three box passes down the columns, then along the rows as the columns of
  // the transposed image.
  void blur(const std::array<int, 3>& widths) {
    Workspace& space = workspace();
    std::uint8_t* transposed = sized(space.transposed, size());
    blurColumns(pixels, stride(), height, stride(), widths);
    transpose(pixels, transposed, width, height, channels);
    const int transposedStride = height * channels;
    blurColumns(transposed, transposedStride, width, transposedStride, widths);
    transpose(transposed, pixels, height, width, channels);
  }
};

}  // namespace

void gaussianBlur(std::uint8_t* pixels, int width, int height, int stride, int channels, double radius) {
  if (!(radius > 0) || !std::isfinite(radius) || width <= 0 || height <= 0 || channels <= 0) return;
  // Beyond the image's own size a wider blur changes nothing more.
  const double sigma = std::min(radius / 2, static_cast<double>(std::max(width, height)));
  const auto widths = boxWidths(sigma);
  Padded padded(width, height, channels, margin(widths));
  const std::size_t rowBytes = static_cast<std::size_t>(width) * channels;
  for (int y = 0; y < height; ++y) std::copy_n(pixels + static_cast<std::ptrdiff_t>(y) * stride, rowBytes, padded.row(y));
  padded.blur(widths);
  for (int y = 0; y < height; ++y) std::copy_n(padded.row(y), rowBytes, pixels + static_cast<std::ptrdiff_t>(y) * stride);
  // The memory of a blur far larger than a glow's is not kept.
  constexpr std::size_t keptBytes = std::size_t{4} << 20;
  if (padded.size() > keptBytes) workspace() = Workspace{};
}

ReducedBlur reducedBlur(double radius) {
  if (!(radius > 0) || !std::isfinite(radius)) return {1, radius};
  // At least two small pixels per standard deviation (half the radius).
  const double sigma = radius / 2;
  const int factor = std::max(1, static_cast<int>(sigma / 2));
  if (factor == 1) return {1, radius};
  // The box and the tent of one small pixel spread by 1/12 + 1/6 of its square.
  const double small = sigma / factor;
  return {factor, 2 * std::sqrt(small * small - 0.25)};
}

}  // namespace platform

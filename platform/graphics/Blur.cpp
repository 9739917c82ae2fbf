#include "platform/graphics/Blur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace platform {
namespace {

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

constexpr std::uint32_t half = 1u << 23;

// Rounded division by the box width with one multiply.
std::uint32_t reciprocal(int r) { return (1u << 24) / static_cast<std::uint32_t>(2 * r + 1); }

std::uint8_t mean(std::uint32_t sum, std::uint32_t scale) {
  return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (sum * scale + half) >> 24));
}

// One box pass down every column at once, row by row, from `in` to `out`
// (both `height` rows of `length` bytes, `stride` apart): the running sums
// of a whole row move together, which keeps the memory in order.
void boxColumns(const std::uint8_t* in, std::uint8_t* out, int length, int height, int stride, int r,
                std::vector<std::uint32_t>& sums) {
  const std::uint32_t scale = reciprocal(r);
  std::fill(sums.begin(), sums.begin() + length, 0u);
  std::uint32_t* total = sums.data();
  for (int y = 0; y <= std::min(r, height - 1); ++y) {
    const std::uint8_t* row = in + static_cast<std::ptrdiff_t>(y) * stride;
    for (int k = 0; k < length; ++k) total[k] += row[k];
  }
  for (int y = 0; y < height; ++y) {
    std::uint8_t* target = out + static_cast<std::ptrdiff_t>(y) * stride;
    for (int k = 0; k < length; ++k) target[k] = mean(total[k], scale);
    if (y + r + 1 < height) {
      const std::uint8_t* entering = in + static_cast<std::ptrdiff_t>(y + r + 1) * stride;
      for (int k = 0; k < length; ++k) total[k] += entering[k];
    }
    if (y - r >= 0) {
      const std::uint8_t* leaving = in + static_cast<std::ptrdiff_t>(y - r) * stride;
      for (int k = 0; k < length; ++k) total[k] -= leaving[k];
    }
  }
}

// Three box passes down the columns of `rows` rows of `length` bytes,
// `stride` apart, in place (through `scratch`, of the same layout).
void blurColumns(std::uint8_t* pixels, int length, int rows, int stride, const std::array<int, 3>& widths,
                 std::vector<std::uint8_t>& scratch, std::vector<std::uint32_t>& sums) {
  scratch.resize(static_cast<std::size_t>(stride) * rows);
  sums.resize(static_cast<std::size_t>(length));
  std::uint8_t* from = pixels;
  std::uint8_t* to = scratch.data();
  for (int w : widths) {
    boxColumns(from, to, length, rows, stride, (w - 1) / 2, sums);
    std::swap(from, to);
  }
  if (from != pixels) {
    for (int y = 0; y < rows; ++y) {
      const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(y) * stride;
      std::copy_n(from + row, length, pixels + row);
    }
  }
}

}  // namespace

void gaussianBlur(std::uint8_t* pixels, int width, int height, int stride, int channels, double radius) {
  if (!(radius > 0) || !std::isfinite(radius) || width <= 0 || height <= 0 || channels <= 0) return;
  // Beyond the image's own size a wider blur changes nothing more.
  const double sigma = std::min(radius / 2, static_cast<double>(std::max(width, height)));
  const auto widths = boxWidths(sigma);
  std::vector<std::uint8_t> scratch;
  std::vector<std::uint32_t> sums;
  // Columns in place; then rows, as the columns of the transposed image
  // (whole rows of running sums move together, in memory order).
  blurColumns(pixels, width * channels, height, stride, widths, scratch, sums);
  const int transposedLength = height * channels;
  std::vector<std::uint8_t> transposed(static_cast<std::size_t>(transposedLength) * width);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      std::copy_n(row + x * channels, channels, transposed.data() + static_cast<std::ptrdiff_t>(x) * transposedLength + y * channels);
    }
  }
  blurColumns(transposed.data(), transposedLength, width, transposedLength, widths, scratch, sums);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      std::copy_n(transposed.data() + static_cast<std::ptrdiff_t>(x) * transposedLength + y * channels, channels, row + x * channels);
    }
  }
}

}  // namespace platform

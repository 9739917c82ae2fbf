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

// One box pass over `count` samples `step` bytes apart, from `in` to `out`:
// each output is the mean of the `2 r + 1` inputs around it.
void boxLine(const std::uint8_t* in, std::uint8_t* out, int count, int step, int r) {
  const int width = 2 * r + 1;
  // Rounded division by the box width with one multiply.
  const std::uint32_t scale = (1u << 24) / static_cast<std::uint32_t>(width);
  std::uint32_t sum = 0;
  for (int i = 0; i <= std::min(r, count - 1); ++i) sum += in[i * step];
  for (int i = 0; i < count; ++i) {
    out[i * step] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (sum * scale + (1u << 23)) >> 24));
    const int enter = i + r + 1;
    const int leave = i - r;
    if (enter < count) sum += in[enter * step];
    if (leave >= 0) sum -= in[leave * step];
  }
}

}  // namespace

void gaussianBlur(std::uint8_t* pixels, int width, int height, int stride, int channels, double radius) {
  if (!(radius > 0) || !std::isfinite(radius) || width <= 0 || height <= 0 || channels <= 0) return;
  // Beyond the image's own size a wider blur changes nothing more.
  const double sigma = std::min(radius / 2, static_cast<double>(std::max(width, height)));
  const auto widths = boxWidths(sigma);
  const int longest = std::max(width, height);
  std::vector<std::uint8_t> line(static_cast<std::size_t>(longest) * 2);
  std::uint8_t* a = line.data();
  std::uint8_t* b = line.data() + longest;
  // Rows, then columns; each line is copied out, blurred three times between
  // two scratch lines, and written back.
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
    for (int c = 0; c < channels; ++c) {
      for (int x = 0; x < width; ++x) a[x] = row[x * channels + c];
      for (int w : widths) {
        boxLine(a, b, width, 1, (w - 1) / 2);
        std::swap(a, b);
      }
      for (int x = 0; x < width; ++x) row[x * channels + c] = a[x];
    }
  }
  for (int x = 0; x < width; ++x) {
    for (int c = 0; c < channels; ++c) {
      std::uint8_t* column = pixels + x * channels + c;
      for (int y = 0; y < height; ++y) a[y] = column[static_cast<std::ptrdiff_t>(y) * stride];
      for (int w : widths) {
        boxLine(a, b, height, 1, (w - 1) / 2);
        std::swap(a, b);
      }
      for (int y = 0; y < height; ++y) column[static_cast<std::ptrdiff_t>(y) * stride] = a[y];
    }
  }
}

}  // namespace platform

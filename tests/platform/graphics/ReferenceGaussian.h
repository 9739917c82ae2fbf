#pragma once
// A true Gaussian blur to hold the renderer's blur against: standard deviation
// radius / 2, pixels past the edges transparent, separable sums in doubles
// reaching five deviations. Slow, for small test images only.

#include <cmath>
#include <cstdint>
#include <vector>

namespace platform {

inline std::vector<double> referenceBlur(const std::vector<std::uint8_t>& pixels, int width, int height, int channels,
                                         double radius) {
  const double sigma = radius / 2;
  const int reach = static_cast<int>(std::ceil(5 * sigma));
  std::vector<double> kernel(2 * reach + 1);
  double total = 0;
  for (int i = -reach; i <= reach; ++i) total += kernel[i + reach] = std::exp(-i * i / (2 * sigma * sigma));
  for (double& k : kernel) k /= total;
  std::vector<double> across(pixels.size(), 0), result(pixels.size(), 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < channels; ++c)
        for (int i = -reach; i <= reach; ++i)
          if (x + i >= 0 && x + i < width) across[(y * width + x) * channels + c] += kernel[i + reach] * pixels[(y * width + x + i) * channels + c];
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < channels; ++c)
        for (int i = -reach; i <= reach; ++i)
          if (y + i >= 0 && y + i < height) result[(y * width + x) * channels + c] += kernel[i + reach] * across[((y + i) * width + x) * channels + c];
  return result;
}


}  // namespace platform

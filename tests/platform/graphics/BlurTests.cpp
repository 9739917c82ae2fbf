// Our Gaussian blur: it spreads a point symmetrically, keeps the total, grows
// with the radius, fades at the edges, leaves pixels alone at radius 0, and
// stays within a few levels of a true Gaussian.

#include "platform/graphics/Blur.h"

#include "tests/platform/graphics/ReferenceGaussian.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <numeric>
#include <vector>

namespace platform {
namespace {

std::vector<std::uint8_t> impulse(int size, int x, int y, std::uint8_t value = 255) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size, 0);
  pixels[static_cast<std::size_t>(y) * size + x] = value;
  return pixels;
}

// The largest and the mean difference from the true Gaussian, in levels.
std::pair<double, double> differenceFromReference(const std::vector<std::uint8_t>& pixels, int width, int height,
                                                  int channels, double radius) {
  auto blurred = pixels;
  gaussianBlur(blurred.data(), width, height, width * channels, channels, radius);
  const auto expected = referenceBlur(pixels, width, height, channels, radius);
  double worst = 0, total = 0;
  for (std::size_t i = 0; i < blurred.size(); ++i) {
    const double difference = std::abs(blurred[i] - expected[i]);
    worst = std::max(worst, difference);
    total += difference;
  }
  if (channels == 4) {
    // Still premultiplied: no colour above its alpha.
    for (std::size_t i = 0; i < blurred.size(); i += 4)
      for (int c = 0; c < 3; ++c) EXPECT_LE(blurred[i + c], blurred[i + 3]) << "radius " << radius << " at " << i / 4;
  }
  return {worst, total / blurred.size()};
}

TEST(BlurTest, StaysCloseToATrueGaussianAtEveryRadius) {
  // A glow's shapes on a small premultiplied image: a translucent orange
  // disc, a white bar across it and an opaque square near a corner.
  constexpr int width = 90, height = 70, channels = 4;
  std::vector<std::uint8_t> pixels(width * height * channels, 0);
  auto paint = [&](int x, int y, std::array<std::uint8_t, 4> bgra) {
    std::copy(bgra.begin(), bgra.end(), pixels.begin() + (y * width + x) * channels);
  };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      if ((x - 40) * (x - 40) + (y - 36) * (y - 36) <= 18 * 18) paint(x, y, {50, 135, 180, 180});
      if (y >= 34 && y < 38 && x >= 20 && x < 60) paint(x, y, {240, 240, 240, 240});
      if (x >= 78 && y >= 2 && x < 88 && y < 12) paint(x, y, {20, 90, 255, 255});
    }
  // Three boxes stand in for the bell: a few levels off at sharp corners.
  for (double radius : {3.0, 6.0, 9.0, 14.0, 18.0, 120.0}) {
    const auto [worst, mean] = differenceFromReference(pixels, width, height, channels, radius);
    EXPECT_LE(worst, 9) << "radius " << radius;
    EXPECT_LE(mean, 0.8) << "radius " << radius;
  }
  // A mask blurred wider than 255 pixels a box: the running sums need 32 bits.
  constexpr int wide = 320, rows = 6;
  std::vector<std::uint8_t> mask(wide * rows, 0);
  for (int y = 0; y < rows; ++y) std::fill_n(mask.begin() + y * wide + 100, 120, std::uint8_t{255});
  const auto [worst, mean] = differenceFromReference(mask, wide, rows, 1, 300);
  EXPECT_LE(worst, 9);
  EXPECT_LE(mean, 0.8);
}

TEST(BlurTest, SpreadsAPointEvenlyAndKeepsItsWeight) {
  constexpr int size = 41;
  // A block of full alpha, so rounding does not eat the spread-out weight.
  std::vector<std::uint8_t> pixels(size * size, 0);
  for (int y = 17; y < 24; ++y)
    for (int x = 17; x < 24; ++x) pixels[y * size + x] = 255;
  const long before = std::accumulate(pixels.begin(), pixels.end(), 0L);
  gaussianBlur(pixels.data(), size, size, size, 1, 8);
  const long after = std::accumulate(pixels.begin(), pixels.end(), 0L);
  EXPECT_NEAR(static_cast<double>(after), static_cast<double>(before), before * 0.03);
  // Symmetric about the centre, highest there, falling off outward.
  for (int d = 1; d < 12; ++d) {
    EXPECT_NEAR(pixels[20 * size + 20 + d], pixels[20 * size + 20 - d], 1) << d;
    EXPECT_NEAR(pixels[(20 + d) * size + 20], pixels[(20 - d) * size + 20], 1) << d;
    EXPECT_LE(pixels[20 * size + 20 + d], pixels[20 * size + 20 + d - 1]) << d;
  }
  EXPECT_LT(pixels[20 * size + 20], 255);
  EXPECT_GT(pixels[20 * size + 30], 0);
}

TEST(BlurTest, LargerRadiusReachesFurther) {
  auto reach = [](double radius) {
    auto pixels = impulse(61, 30, 30);
    for (int y = 28; y <= 32; ++y)
      for (int x = 28; x <= 32; ++x) pixels[y * 61 + x] = 255;
    gaussianBlur(pixels.data(), 61, 61, 61, 1, radius);
    int farthest = 0;
    for (int x = 30; x < 61; ++x)
      if (pixels[30 * 61 + x] > 0) farthest = x - 30;
    return farthest;
  };
  EXPECT_LT(reach(2), reach(6));
  EXPECT_LT(reach(6), reach(14));
}

TEST(BlurTest, NonPositiveOrNonFiniteRadiusChangesNothing) {
  for (double radius : std::vector<double>{0.0, -3.0, std::nan(""), INFINITY}) {
    auto pixels = impulse(9, 4, 4);
    const auto original = pixels;
    gaussianBlur(pixels.data(), 9, 9, 9, 1, radius);
    EXPECT_EQ(pixels, original) << radius;
  }
}

TEST(BlurTest, ChannelsAreBlurredApartAndStrideIsHonoured) {
  // Two pixels wide rows padded to 12 bytes; four channels each.
  constexpr int width = 2, height = 3, stride = 12;
  std::vector<std::uint8_t> pixels(stride * height, 0);
  pixels[1 * stride + 0 * 4 + 2] = 200;  // channel 2 of pixel (0, 1)
  pixels[1 * stride + 8] = 77;          // padding, never touched
  gaussianBlur(pixels.data(), width, height, stride, 4, 2);
  EXPECT_EQ(pixels[1 * stride + 8], 77);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      EXPECT_EQ(pixels[y * stride + x * 4 + 0], 0);
      EXPECT_EQ(pixels[y * stride + x * 4 + 1], 0);
      EXPECT_EQ(pixels[y * stride + x * 4 + 3], 0);
    }
  EXPECT_GT(pixels[0 * stride + 1 * 4 + 2], 0);
}

}  // namespace
}  // namespace platform

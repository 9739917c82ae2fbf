// Our Gaussian blur: it spreads a point symmetrically, keeps the total, grows
// with the radius, fades at the edges, and leaves pixels alone at radius 0.

#include "platform/graphics/Blur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

namespace platform {
namespace {

std::vector<std::uint8_t> impulse(int size, int x, int y, std::uint8_t value = 255) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size, 0);
  pixels[static_cast<std::size_t>(y) * size + x] = value;
  return pixels;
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

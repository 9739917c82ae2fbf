// Enlarging a small premultiplied image by a whole factor: pixel centres line
// up with a drawing made at the smaller scale, values mix bilinearly, and
// past the small image's edges it fades into transparency.

#include "platform/graphics/BilinearEnlarge.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace platform {
namespace {

TEST(BilinearEnlargeTest, MixesNeighboursAndFadesPastTheEdges) {
  // One row of two pixels: 200 and 40 in every channel.
  std::vector<std::uint8_t> small = {200, 200, 200, 200, 40, 40, 40, 40};
  constexpr int factor = 2, width = 4, height = 2;
  std::vector<std::uint8_t> large(width * height * 4, 77);
  enlargeBilinear({small.data(), 2, 1, 8}, factor, {large.data(), width, height, width * 4});
  // Across: ¼ transparent + ¾ 200, ¾ 200 + ¼ 40, ¼ 200 + ¾ 40, ¾ 40 + ¼
  // transparent; down, each of the two rows is ¾ the row and ¼ transparent.
  const int across[width] = {150, 160, 80, 30};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 4; ++c) EXPECT_NEAR(large[(y * width + x) * 4 + c], across[x] * 3 / 4, 1) << x << "," << y;
}

TEST(BilinearEnlargeTest, LargeImageIsWrittenWholeWhateverItsSize) {
  std::vector<std::uint8_t> small(2 * 2 * 4, 255);
  // Five by seven from two by two at three times: the last rows lie past
  // the small image's last centre and fade towards transparency.
  constexpr int width = 5, height = 7;
  std::vector<std::uint8_t> large(width * height * 4, 7);
  enlargeBilinear({small.data(), 2, 2, 8}, 3, {large.data(), width, height, width * 4});
  EXPECT_EQ(large[(2 * width + 2) * 4 + 3], 255) << "between the centres of opaque pixels";
  for (std::uint8_t value : large) EXPECT_NE(value, 7);
  EXPECT_LT(large[(6 * width + 4) * 4 + 3], 255);
}

}  // namespace
}  // namespace platform

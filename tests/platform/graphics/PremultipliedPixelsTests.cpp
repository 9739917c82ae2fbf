// Pixels laid over one another four at a time (or the first few of four)
// give exactly what one at a time gives.

#include "platform/graphics/PremultipliedPixels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace platform::pixels {
namespace {

std::uint32_t premultipliedAt(std::mt19937& random, std::uint32_t alpha) {
  std::uniform_int_distribution<std::uint32_t> channel(0, alpha);
  return alpha << 24 | channel(random) << 16 | channel(random) << 8 | channel(random);
}

TEST(PremultipliedPixels, BlendingAndCoveringMatchOneAtATime) {
  std::mt19937 random(27);
  std::uniform_int_distribution<std::uint32_t> anyAlpha(0, 255);
  // Alphas at the ends matter most: nothing, opaque, and everything between.
  const std::uint32_t alphas[] = {0, 255, 1, 254};
  for (int round = 0; round < 4000; ++round) {
    std::uint32_t below[4], source[4], expected[4];
    for (int i = 0; i < 4; ++i) {
      below[i] = round % 3 == 0 ? 0 : premultipliedAt(random, round % 5 == 0 ? alphas[i] : anyAlpha(random));
      source[i] = round % 7 == 0 ? 0 : premultipliedAt(random, round % 4 == 0 ? alphas[(i + 1) % 4] : anyAlpha(random));
      expected[i] = below[i];
      blend(expected[i], source[i]);
    }
#if defined(__SSE2__)
    using lanes::Lanes4;
    const auto sources = Lanes4::Pixels::load(source);
    std::uint32_t four[4] = {below[0], below[1], below[2], below[3]};
    blend<Lanes4>(four, sources);
    for (int i = 0; i < 4; ++i) ASSERT_EQ(four[i], expected[i]) << round << " pixel " << i;
    // A group's first pixels alone, at the end of a row: the pixels after
    // them are left as they were.
    const int count = 1 + round % 3;
    std::uint32_t part[4] = {below[0], below[1], below[2], below[3]};
    blendPart<Lanes4>(part, sources, count);
    for (int i = 0; i < 4; ++i) ASSERT_EQ(part[i], i < count ? expected[i] : below[i]) << round << " pixel " << i;

    const std::uint32_t color = premultipliedAt(random, anyAlpha(random));
    const float coverage[4] = {0, 1, static_cast<float>(round % 97) / 97, 0.5f};
    std::uint32_t shaded[4];
    covered(color, Lanes4(_mm_loadu_ps(coverage))).store(shaded);
    for (int i = 0; i < 4; ++i) ASSERT_EQ(shaded[i], covered(color, coverage[i])) << round << " coverage " << i;
#endif
    // Nothing over a pixel leaves it as it was; over nothing, the source.
    std::uint32_t kept = below[0];
    blend(kept, 0);
    ASSERT_EQ(kept, below[0]);
    std::uint32_t onEmpty = 0;
    blend(onEmpty, source[0]);
    ASSERT_EQ(onEmpty, source[0]);
  }
}

}  // namespace
}  // namespace platform::pixels

/*
 * Checks how Supertonic3LatentSampler builds the batch of noisy latents and masks. The latent
 * length comes from the longest duration, and each item's frames past its own length are zeroed.
 * The noise comes from an injectable uniform source through a Box-Muller transform, so a scripted
 * source makes every value predictable.
 */
#include "TessaroAudio/TTS/Supertonic3/Supertonic3LatentSampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace tessaro {
namespace {

namespace sampler = Supertonic3LatentSampler;

// Repeats the given draws in order.
sampler::UniformSource cycling(std::vector<float> draws) {
  // The counter lives behind a shared_ptr so the lambda's call operator can stay const while it
  // advances, and so that any copies of the source share a single position.
  auto index = std::make_shared<std::size_t>(0);
  return [draws = std::move(draws), index] { return draws[(*index)++ % draws.size()]; };
}

TEST(Supertonic3LatentSamplerTest, SizesTheLatentByTheLongestDurationAndMasksEachItem) {
  // Both items share one latent length: ceil(1.0 × 44100 / 3072) = ceil(14.36) = 15 frames. The
  // channel count is 24 × 6 = 144.
  const auto latent = sampler::sampleNoisyLatent({1.0f, 0.5f}, 44100, 512, 6, 24, cycling({0.3f, 0.1f}));
  EXPECT_EQ(latent.dims.bsz, 2);
  EXPECT_EQ(latent.dims.channels, 144);
  EXPECT_EQ(latent.dims.length, 15);  // 44100 samples over 3072 per frame, rounded up
  ASSERT_EQ(latent.noisyLatent.size(), 2u * 144 * 15);
  ASSERT_EQ(latent.latentMask.size(), 2u * 15);
  // Box-Muller gives sqrt(-2 ln u1) × cos(2π u2). Since the source repeats 0.3 and 0.1, every
  // unmasked element equals this one value.
  const float drawn = std::sqrt(-2.0f * std::log(0.3f)) * std::cos(6.283185f * 0.1f);
  // 22050 samples of the second item fill 8 frames; its later frames are silent.
  for (int64_t b = 0; b < 2; ++b) {
    // 0.5 × 44100 = 22050 samples, and 22050 / 3072 = 7.18, which rounds up to 8 frames.
    const int64_t own = b == 0 ? 15 : 8;
    for (int64_t f = 0; f < 15; ++f) {
      EXPECT_EQ(latent.latentMask[static_cast<std::size_t>(b * 15 + f)], f < own ? 1.0f : 0.0f);
      for (int64_t c : {int64_t{0}, int64_t{143}}) {
        // The noise is laid out as [batch][channel][frame], so the index is (b × 144 + c) × 15 +
        // f. Channels 0 and 143 check both ends.
        EXPECT_EQ(latent.noisyLatent[static_cast<std::size_t>((b * 144 + c) * 15 + f)], f < own ? drawn : 0.0f);
      }
    }
  }
}

TEST(Supertonic3LatentSamplerTest, TheFirstDrawIsFlooredSoNoValueIsUnbounded) {
  // 0.05 s is 2205 samples, which fits in one frame. A first draw of 0 is raised to 0.0001, so the
  // value is sqrt(-2 ln 0.0001) × cos(0) ≈ 4.29 rather than infinite.
  const auto latent = sampler::sampleNoisyLatent({0.05f}, 44100, 512, 6, 24, cycling({0.0f, 0.0f}));
  EXPECT_EQ(latent.dims.length, 1);
  EXPECT_FLOAT_EQ(latent.noisyLatent.front(), std::sqrt(-2.0f * std::log(0.0001f)));
  EXPECT_NEAR(latent.noisyLatent.front(), 4.29, 0.01);
  // An empty batch gives length 0 and no data. This call also uses the default source argument.
  const auto none = sampler::sampleNoisyLatent({}, 44100, 512, 6, 24);
  EXPECT_EQ(none.dims.length, 0);
  EXPECT_TRUE(none.noisyLatent.empty());
}

TEST(Supertonic3LatentSamplerTest, TheSystemSourceDrawsInTheUnitInterval) {
  const auto source = sampler::systemSource();
  std::set<float> seen;
  for (int i = 0; i < 1000; ++i) {
    const float u = source();
    ASSERT_GE(u, 0.0f);
    ASSERT_LT(u, 1.0f);
    seen.insert(u);
  }
  // At least 900 distinct values out of 1000 draws shows the source is not stuck or coarse.
  EXPECT_GT(seen.size(), 900u);
}

TEST(Supertonic3LatentSamplerTest, MaskRows) {
  // Each length becomes one row of the given width with leading ones. A length of 5 is clipped to
  // the width of 3, and a width of 0 gives an empty mask.
  EXPECT_EQ(sampler::mask({2, 5, 0}, 3), (std::vector<float>{1, 1, 0, 1, 1, 1, 0, 0, 0}));
  EXPECT_TRUE(sampler::mask({4}, 0).empty());
}

}  // namespace
}  // namespace tessaro

// Cutting a recording's mel features into streaming chunks with context.

#include "TessaroAudio/Diarizer/Sortformer/SortformerFeatureLoader.h"

#include "TessaroAudio/Diarizer/Sortformer/SortformerError.h"
#include "TessaroAudio/Shared/AudioMelSpectrogram.h"

#include <gtest/gtest.h>

#include <random>

using namespace tessaro;

namespace {

// Quiet normal noise with standard deviation 0.05; the fixed seed gives the same samples on every
// run.
std::vector<float> noise(std::size_t samples, unsigned seed = 11) {
  std::mt19937 generator(seed);
  std::normal_distribution<float> distribution(0.0f, 0.05f);
  std::vector<float> audio(samples);
  for (auto& sample : audio) sample = distribution(generator);
  return audio;
}

// Mel features laid out frame after frame, 128 values per frame, which frames() relies on.
std::vector<float> melOf(const std::vector<float>& audio) {
  AudioMelSpectrogram spectrogram;
  return spectrogram.computeFlatTransposed(audio, 0.0f).mel;
}

// The features of frames first up to but not including end.
std::vector<float> frames(const std::vector<float>& mel, int64_t first, int64_t end) {
  return {mel.begin() + first * 128, mel.begin() + end * 128};
}

}  // namespace

// 160000 samples give 1001 frames. Chunk k has a core of 48 frames at 48k, a left context of 8
// frames except in the first chunk, and 56 frames of right context. It needs frames up to 48k +
// 104, which fits within 1001 only for k ≤ 18, hence 19 chunks.
TEST(SortformerFeatureLoaderTest, TenSecondsGiveNineteenChunksWithTheirContext) {
  const auto audio = noise(160000);
  const auto mel = melOf(audio);
  ASSERT_EQ(mel.size(), 1001u * 128);
  SortformerFeatureLoader loader(SortformerConfig::defaultConfig(), audio);
  EXPECT_EQ(loader.numChunks(), 19);

  for (int64_t k = 0; k < 19; ++k) {
    const auto chunk = loader.next();
    ASSERT_TRUE(chunk.has_value()) << k;
    const int64_t core = 48 * k;
    const int64_t left = k == 0 ? 0 : 8;
    EXPECT_EQ(chunk->leftOffset, left);
    EXPECT_EQ(chunk->rightOffset, 56);
    EXPECT_EQ(chunk->chunkLength, left + 48 + 56);
    EXPECT_EQ(chunk->chunkFeatures, frames(mel, core - left, core + 48 + 56)) << k;
  }
  // The 20th would need frames up to 1016.
  EXPECT_FALSE(loader.next().has_value());
  // Once exhausted, the loader keeps returning nothing.
  EXPECT_FALSE(loader.next().has_value());
}

TEST(SortformerFeatureLoaderTest, ShortRecordingsGiveNoChunk) {
  // Each length gives fewer than the 104 frames a first chunk needs, so no chunk is made.
  for (std::size_t samples : {std::size_t{0}, std::size_t{1000}, std::size_t{16000}}) {
    SortformerFeatureLoader loader(SortformerConfig::defaultConfig(), noise(samples));
    EXPECT_EQ(loader.numChunks(), 0) << samples;
    EXPECT_FALSE(loader.next().has_value()) << samples;
  }
}

TEST(SortformerFeatureLoaderTest, AChunkCoveringEverythingIsTheWholeList) {
  // 104 frames: one core of 48 and a right context of 56.
  const auto audio = noise(103 * 160 - 112);
  const auto mel = melOf(audio);
  ASSERT_EQ(mel.size(), 104u * 128);
  SortformerFeatureLoader loader(SortformerConfig::defaultConfig(), audio);
  EXPECT_EQ(loader.numChunks(), 1);
  const auto chunk = loader.next();
  ASSERT_TRUE(chunk.has_value());
  // With exactly 104 frames the single chunk has no left context and takes every frame.
  EXPECT_EQ(chunk->chunkFeatures, mel);
  EXPECT_EQ(chunk->chunkLength, 104);
  EXPECT_FALSE(loader.next().has_value());
}

// Each config is edited directly, without make(), so a zero chunk survives. A band count other
// than the front end's 128, a zero subsampling factor and a zero chunk each make the constructor
// throw configurationError.
TEST(SortformerFeatureLoaderTest, RefusesSettingsTheFrontEndCannotServe) {
  SortformerConfig bands = SortformerConfig::defaultConfig();
  bands.melFeatures = 80;
  SortformerConfig subsampling = SortformerConfig::defaultConfig();
  subsampling.subsamplingFactor = 0;
  SortformerConfig chunk = SortformerConfig::defaultConfig();
  chunk.chunkLen = 0;
  for (const auto& config : {bands, subsampling, chunk}) {
    try {
      SortformerFeatureLoader loader(config, noise(16000));
      ADD_FAILURE() << "accepted";
    } catch (const SortformerError& error) {
      EXPECT_EQ(error.kind(), SortformerError::Kind::configurationError);
    }
  }
}

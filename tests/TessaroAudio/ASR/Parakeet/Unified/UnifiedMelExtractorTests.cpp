// The Unified front end: window geometry, per-band normalisation against a
// plain double-precision reference, the frames past the valid audio, and
// windows with less than one valid frame.

#include "TessaroAudio/ASR/Parakeet/Unified/UnifiedMelExtractor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

using namespace tessaro;

namespace {

// A 440 Hz sine of amplitude 0.2 at 16 kHz plus noise with standard deviation 0.01 from the fixed
// seed 7, in the first `valid` samples only; the remaining samples stay 0.
std::vector<float> noisyTone(std::size_t count, std::size_t valid) {
  std::mt19937 random(7);
  std::normal_distribution<float> noise(0.0f, 0.01f);
  std::vector<float> samples(count, 0.0f);
  for (std::size_t i = 0; i < valid; ++i)
    samples[i] = static_cast<float>(0.2 * std::sin(2 * std::numbers::pi * 440.0 * static_cast<double>(i) / 16000.0)) +
                 noise(random);
  return samples;
}

// Normalises band b of the frame-major features over `valid` frames in double precision.
std::vector<double> referenceBand(const std::vector<float>& flat, std::int64_t bands, std::int64_t b, std::int64_t valid) {
  double mean = 0;
  for (std::int64_t t = 0; t < valid; ++t) mean += flat[static_cast<std::size_t>(t * bands + b)];
  mean /= static_cast<double>(valid);
  double variance = 0;
  for (std::int64_t t = 0; t < valid; ++t) variance += std::pow(flat[static_cast<std::size_t>(t * bands + b)] - mean, 2);
  // The sample variance divides by valid − 1 and falls back to 1 for a single frame; 1e-5 is added
  // to the deviation, not to the variance.
  variance /= valid > 1 ? static_cast<double>(valid - 1) : 1.0;
  const double deviation = std::sqrt(variance) + 1e-5;
  std::vector<double> band;
  for (std::int64_t t = 0; t < valid; ++t) band.push_back((flat[static_cast<std::size_t>(t * bands + b)] - mean) / deviation);
  return band;
}

TEST(UnifiedMelExtractorTest, StreamingAndOfflineWindowsHaveTheirFrameCounts) {
  const UnifiedConfig config;
  const auto streaming = UnifiedMelExtractor::make(config, config.windowSamples());
  EXPECT_EQ(streaming.windowSamples, 122880);
  // The streaming window gives 122880 / 160 + 1 = 769 frames; the 15 s offline window gives 240000
  // / 160 + 1 = 1501.
  EXPECT_EQ(streaming.totalFrames, 769);
  const auto offline = UnifiedMelExtractor::make(config, 15 * config.sampleRate);
  EXPECT_EQ(offline.totalFrames, 1501);
  EXPECT_EQ(offline.nMels, 128);
  EXPECT_EQ(offline.hopLength, 160);
}

TEST(UnifiedMelExtractorTest, ValidFramesAreNormalisedPerBandAndTheRestIsZero) {
  UnifiedConfig config;
  config.melFeatures = 80;
  const auto extractor = UnifiedMelExtractor::make(config, 16000);
  for (std::int64_t validCount : {16000, 9999, 160, 321}) {
    SCOPED_TRACE(validCount);
    const auto window = noisyTone(16000, static_cast<std::size_t>(validCount));
    const auto features = extractor.features(window, validCount);
    // 16000 samples give 101 frames; the valid frames are validCount / 160, capped at 101: 100,
    // 62, 1 and 2 for the four counts.
    const std::int64_t valid = std::min<std::int64_t>(101, validCount / 160);
    ASSERT_EQ(features.mel.shape(), (std::vector<std::int64_t>{1, 80, 101}));
    EXPECT_EQ(features.length.dataType(), platform::ml::DataType::int32);
    EXPECT_EQ(features.length.value(0), valid);

    AudioMelSpectrogram plain(16000, 80, 512, 160, 400, 0.97f, 1, 5.9604645e-8f,
                              AudioMelSpectrogram::LogFloorMode::additive, false);
    // An independent spectrogram with the same settings, computed over all 101 frames, supplies
    // the raw values that the reference then normalises.
    const auto flat = plain.computeFlatTransposed(window, 0.0f, AudioMelSpectrogram::PaddingMode::center, 101).mel;
    for (std::int64_t b = 0; b < 80; ++b) {
      const auto expected = referenceBand(flat, 80, b, valid);
      for (std::int64_t t = 0; t < valid; ++t)
        ASSERT_NEAR(features.mel.value({0, b, t}), expected[static_cast<std::size_t>(t)], 2e-3) << b << ", " << t;
      // Every frame from `valid` on is exactly zero, not normalised noise.
      for (std::int64_t t = valid; t < 101; ++t) ASSERT_EQ(features.mel.value({0, b, t}), 0.0) << b << ", " << t;
    }
  }
}

TEST(UnifiedMelExtractorTest, OneValidFrameBecomesZeroAndFewerZeroEverything) {
  const auto extractor = UnifiedMelExtractor::make(UnifiedConfig(), 3200);
  const auto window = noisyTone(3200, 3200);
  for (std::int64_t validCount : {159, 0, -1, 160, 319}) {
    SCOPED_TRACE(validCount);
    const auto features = extractor.features(window, validCount);
    // Below 160 valid samples there is no whole frame; 160 to 319 give one frame, whose normalised
    // values are all 0 as well.
    EXPECT_EQ(features.length.value(0), validCount < 160 ? 0 : 1);
    for (float value : features.mel.floatValues()) ASSERT_EQ(value, 0.0f);
  }
  // The divisor of one frame is 1: a band of one value v and deviation 0 gives 0 / 1e-5.
  std::vector<float> values{3.0f, -2.0f, 7.0f, 9.0f};
  // With 2 bands and 1 valid frame, frame 0 {3, −2} normalises to 0, and frame 1 {7, 9} lies past
  // the valid frames and is zeroed.
  UnifiedMelExtractor::normalizePerFeature(values, 2, 1);
  EXPECT_EQ(values, (std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f}));
  // Two frames: mean 2, deviation sqrt(2) + 1e-5 (divisor 1).
  values = {1.0f, 10.0f, 3.0f, 10.0f, 5.0f, 5.0f};
  // The frames are {1, 10}, {3, 10} and {5, 5}: band 0 is normalised over 1 and 3, band 1 is a
  // constant 10 and becomes 0, and the third frame is zeroed.
  UnifiedMelExtractor::normalizePerFeature(values, 2, 2);
  const float deviation = std::sqrt(2.0f) + 0.00001f;
  EXPECT_EQ(values, (std::vector<float>{-1.0f / deviation, 0.0f, 1.0f / deviation, 0.0f, 0.0f, 0.0f}));
}

}  // namespace

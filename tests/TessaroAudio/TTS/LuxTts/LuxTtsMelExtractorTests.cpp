/*
 * Checks LuxTtsMelExtractor against a slow reference: frame counts, silence on the log floor, band
 * values against a naive double-precision DFT with mirrored ends, a 1 kHz tone landing in the
 * right band, and the filterbank and window tables. Audio is at 24 kHz, framed 1024 samples wide
 * with a 256-sample hop, giving 513 bins pooled into 100 mel bands. The reference reads the
 * extractor's own hannWindow and melFilterbank, so it checks padding, transform, pooling and
 * floor; the last test checks the tables themselves.
 */
#include "TessaroAudio/TTS/LuxTts/LuxTtsMelExtractor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace tessaro {
namespace {

// A real 1024-point DFT has 1024 / 2 + 1 = 513 distinct bins, from 0 Hz up to the 12 kHz Nyquist
// bin.
constexpr int kBins = 513;
constexpr int kMels = 100;
const float kSilence = std::log(1e-7f);

std::vector<float> noise(std::size_t count, unsigned seed) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
  std::vector<float> samples(count);
  for (float& sample : samples) sample = uniform(generator);
  return samples;
}

// Frame f by the rules written out plainly: mirror padding sample by sample,
// a naive DFT in double precision, the band sums, floor and logarithm.
std::vector<float> referenceFrame(const std::vector<float>& audio, int f) {
  const auto n = static_cast<int64_t>(audio.size());
  const auto paddedAt = [&](int64_t p) -> double {
    // Left padding reflects without repeating sample 0: p = 511 reads audio[1] and p = 0 reads
    // audio[512]. For audio shorter than 513 samples, the index is clamped to the last sample.
    if (p < 512) return audio[static_cast<std::size_t>(std::min(n - 1, 512 - p))];
    if (p < 512 + n) return audio[static_cast<std::size_t>(p - 512)];
    // Right padding likewise: p = 512 + n reads audio[n − 2], and far positions clamp to audio[0].
    return audio[static_cast<std::size_t>(std::max<int64_t>(0, n - 2 - (p - 512 - n)))];
  };
  const auto& window = LuxTtsMelExtractor::hannWindow();
  std::vector<double> magnitudes(kBins);
  for (int k = 0; k < kBins; ++k) {
    double re = 0, im = 0;
    for (int i = 0; i < 1024; ++i) {
      // Frame f starts 256·f into the padded signal, so its 1024-sample window is centred on
      // original sample 256·f.
      const double value = paddedAt(256 * f + i) * window[static_cast<std::size_t>(i)];
      const double angle = -2.0 * std::numbers::pi * k * i / 1024.0;
      re += value * std::cos(angle);
      im += value * std::sin(angle);
    }
    magnitudes[static_cast<std::size_t>(k)] = std::hypot(re, im);
  }
  const auto& bank = LuxTtsMelExtractor::melFilterbank();
  std::vector<float> bands(kMels);
  for (int b = 0; b < kMels; ++b) {
    double energy = 0;
    for (int k = 0; k < kBins; ++k) energy += bank[static_cast<std::size_t>(b * kBins + k)] * magnitudes[static_cast<std::size_t>(k)];
    // Energy is a sum of magnitudes, not powers, and is floored at 1e-7 before the log, which is
    // why silent bands equal kSilence exactly.
    bands[static_cast<std::size_t>(b)] = static_cast<float>(std::log(std::max(energy, 1e-7)));
  }
  return bands;
}

TEST(LuxTtsMelExtractorTest, FrameCountsFollowTheHopRoundedToTheNearestFrame) {
  const LuxTtsMelExtractor extractor;
  // Frames are samples / 256 rounded half up. 127 + 128 = 255 gives 0, 128 + 128 = 256 gives 1,
  // 383 gives 1, 384 gives 2, and 120128 / 256 = 469.25 gives 469.
  for (const auto& [samples, frames] : std::vector<std::pair<int, int>>{{127, 0}, {128, 1}, {383, 1}, {384, 2}, {120000, 469}}) {
    EXPECT_EQ(extractor.extract(std::vector<float>(static_cast<std::size_t>(samples), 0.1f)).size(),
              static_cast<std::size_t>(frames))
        << samples;
  }
  for (int samples = 128; samples < 2000; samples += 37) {
    EXPECT_EQ(static_cast<int>(extractor.extract(noise(static_cast<std::size_t>(samples), 3)).size()),
              LuxTtsMelExtractor::frameCount(samples))
        << samples;
  }
}

TEST(LuxTtsMelExtractorTest, SilenceSitsOnTheFloor) {
  const auto frames = LuxTtsMelExtractor().extract(std::vector<float>(4096, 0.0f));
  ASSERT_EQ(frames.size(), 16u);
  for (const auto& frame : frames) {
    ASSERT_EQ(frame.size(), 100u);
    for (float value : frame) EXPECT_FLOAT_EQ(value, kSilence);
  }
}

TEST(LuxTtsMelExtractorTest, FramesMatchANaiveTransformWithMirroredEnds) {
  // Long audio (exact mirror) and audio shorter than the mirror (clamped
  // indexes); first, middle and last frames, where the padding shows.
  for (const std::size_t length : {std::size_t{3000}, std::size_t{300}}) {
    const auto audio = noise(length, 7);
    const auto frames = LuxTtsMelExtractor().extract(audio);
    ASSERT_EQ(frames.size(), static_cast<std::size_t>(LuxTtsMelExtractor::frameCount(static_cast<int>(length))));
    for (const std::size_t f : {std::size_t{0}, frames.size() / 2, frames.size() - 1}) {
      const auto expected = referenceFrame(audio, static_cast<int>(f));
      for (int b = 0; b < kMels; ++b) EXPECT_NEAR(frames[f][static_cast<std::size_t>(b)], expected[static_cast<std::size_t>(b)], 2e-3) << length << " frame " << f << " band " << b;
    }
  }
}

TEST(LuxTtsMelExtractorTest, AToneIsLoudestInTheBandPeakingNearestIt) {
  std::vector<float> tone(24000);
  for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 1000.0 * i / 24000.0));
  const auto& bank = LuxTtsMelExtractor::melFilterbank();
  // The band whose triangle peaks at the bin nearest 1 kHz (bin 42.67).
  int nearest = 0;
  double nearestDistance = 1e9;
  for (int b = 0; b < kMels; ++b) {
    const auto begin = bank.begin() + b * kBins;
    const auto peak = std::max_element(begin, begin + kBins) - begin;
    const double distance = std::abs(peak * 12000.0 / 512.0 - 1000.0);
    if (distance < nearestDistance) {
      nearestDistance = distance;
      nearest = b;
    }
  }
  const auto frames = LuxTtsMelExtractor().extract(tone);
  // Every ninth frame from 4 to 85 of the 94, keeping clear of the padded ends.
  for (std::size_t f = 4; f + 4 < frames.size(); f += 9) {
    EXPECT_EQ(std::max_element(frames[f].begin(), frames[f].end()) - frames[f].begin(), nearest) << f;
  }
}

TEST(LuxTtsMelExtractorTest, FilterbankTrianglesCoverTheBandUnitly) {
  const auto& bank = LuxTtsMelExtractor::melFilterbank();
  ASSERT_EQ(bank.size(), static_cast<std::size_t>(kMels * kBins));
  EXPECT_EQ(bank[0], 0.0f);                       // band 0 rises from 0 Hz
  EXPECT_GT(bank[1], 0.0f);
  EXPECT_NEAR(bank[99 * kBins + 512], 0.0f, 1e-9);  // band 99 falls to 0 at 12 kHz (within rounding)
  EXPECT_GT(bank[99 * kBins + 511], 0.0f);
  // Band edges in hertz, as the bank is built.
  const double highestMel = 2595.0 * std::log10(1.0 + 12000.0 / 700.0);
  const auto edge = [&](int i) { return 700.0 * (std::pow(10.0, highestMel * i / 101.0 / 2595.0) - 1.0); };
  for (int k = 0; k < kBins; ++k) {
    double sum = 0;
    for (int b = 0; b < kMels; ++b) sum += bank[static_cast<std::size_t>(b * kBins + k)];
    const double frequency = 12000.0 * k / 512.0;
    // Between the peaks of band 0 and band 99, each bin lies on one falling and one rising side,
    // and the two sum to 1. Outside that span only one side covers a bin, so its sum stays below
    // 1.
    if (frequency >= edge(1) && frequency <= edge(100)) {
      EXPECT_NEAR(sum, 1.0, 1e-5) << k;
    } else {
      EXPECT_LT(sum, 1.0) << k;
    }
  }
  const auto& window = LuxTtsMelExtractor::hannWindow();
  ASSERT_EQ(window.size(), 1024u);
  EXPECT_EQ(window[0], 0.0f);
  // A periodic Hann window of length 1024 is 0 at index 0, exactly 1 at index 512, and symmetric
  // about 512.
  EXPECT_FLOAT_EQ(window[512], 1.0f);
  EXPECT_FLOAT_EQ(window[256], window[768]);
}

}  // namespace
}  // namespace tessaro

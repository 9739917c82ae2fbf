// The Cohere log-mel front end: frame and valid counts, the normalisation
// over valid frames, the transform and filterbank against double-precision
// references, pre-emphasis, and padding or cutting to a fixed frame count.

#include "TessaroAudio/ASR/Cohere/CohereMelSpectrogram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <vector>

using namespace tessaro;

namespace {

// The defaults are 16 kHz audio, a 400-sample window and 128 bands over 0 to 8000 Hz. Tests change
// only the pre-emphasis, the magnitude power, the hop and the normalisation epsilon.
CohereMelSpectrogram::Config modelConfig(float preemph = 0.97f, float magPower = 2.0f, int64_t hop = 160,
                                         float epsilon = 1e-5f) {
  return {16000, 400, hop, 128, 0.0f, 8000.0f, preemph, magPower, 5.9604645e-8f, epsilon};
}

// Tones and deterministic noise, loud enough to reach every band.
std::vector<float> testAudio(std::size_t count) {
  std::vector<float> audio(count);
  // A fixed seed and a linear congruential step, wrapping modulo 2^32, give the same noise on
  // every run.
  uint32_t state = 12345;
  for (std::size_t i = 0; i < count; ++i) {
    state = state * 1664525u + 1013904223u;
    // The top 24 bits are scaled into [0, 1) and then shifted to [-0.5, 0.5).
    const double noise = static_cast<double>(state >> 8) / double(1 << 24) - 0.5;
    const double t = static_cast<double>(i) / 16000.0;
    // Tones at 440 Hz and 3100 Hz plus noise, with a peak below 0.6 so nothing clips.
    audio[i] = static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * 440 * t) +
                                  0.2 * std::sin(2 * std::numbers::pi * 3100 * t) + 0.1 * noise);
  }
  return audio;
}

TEST(CohereMelSpectrogramTests, OneSecondGivesAHundredNormalisedFramesAndAZeroFrame) {
  const CohereMelSpectrogram mel(modelConfig());
  // The FFT size is the smallest power of two that holds the 400-sample window.
  EXPECT_EQ(mel.nFFT(), 512);
  // 16000 samples at a hop of 160 give 100 valid frames plus one trailing column, and that column
  // must come out zero.
  const auto output = mel.compute(testAudio(16000));
  ASSERT_EQ(output.mel.size(), 128u);
  EXPECT_EQ(output.validFrames, 100);
  for (const auto& row : output.mel) {
    ASSERT_EQ(row.size(), 101u);
    EXPECT_EQ(row[100], 0.0f);
    double sum = 0, squares = 0;
    for (int t = 0; t < 100; ++t) sum += row[t];
    const double mean = sum / 100;
    for (int t = 0; t < 100; ++t) squares += (row[t] - mean) * (row[t] - mean);
    EXPECT_NEAR(mean, 0.0, 1e-5);
    // The sample deviation uses the n - 1 divisor over the 100 valid frames and must come out
    // close to 1 after normalisation.
    EXPECT_NEAR(std::sqrt(squares / 99), 1.0, 1e-3);
  }
}

TEST(CohereMelSpectrogramTests, ShortInputsGiveZeroOrUnnormalisedFrames) {
  const CohereMelSpectrogram mel(modelConfig());
  // Inputs shorter than one hop give no valid frame. The column count is length / 160 + 1, so 0, 1
  // and 159 samples each give one all-zero column.
  for (std::size_t length : {0u, 1u, 159u}) {
    const auto output = mel.compute(testAudio(length));
    EXPECT_EQ(output.validFrames, 0) << length;
    EXPECT_EQ(output.mel[0].size(), length / 160 + 1) << length;
    for (const auto& row : output.mel)
      for (float v : row) ASSERT_EQ(v, 0.0f) << length;
  }
  // One valid frame keeps its log-mel values; the frame after it is cleared.
  const auto output = mel.compute(testAudio(300));
  EXPECT_EQ(output.validFrames, 1);
  int negative = 0;
  for (const auto& row : output.mel) {
    ASSERT_EQ(row.size(), 2u);
    EXPECT_EQ(row[1], 0.0f);
    EXPECT_TRUE(std::isfinite(row[0]));
    negative += row[0] < 0.0f;
  }
  EXPECT_GT(negative, 0);  // raw logs of small energies, not normalised values near 0
}

TEST(CohereMelSpectrogramTests, AConstantRowIsDividedByTheEpsilonAlone) {
  // Silence: every value is ln(guard), the deviation is 0.
  const CohereMelSpectrogram mel(modelConfig(0.97f, 2.0f, 160, 1.0f));
  // 3200 samples of silence give 20 valid frames.
  const auto output = mel.compute(std::vector<float>(3200, 0.0f));
  for (const auto& row : output.mel)
    for (int t = 0; t < 20; ++t) {
      EXPECT_EQ(row[t], row[0]);
      EXPECT_NEAR(row[t], 0.0f, 1e-5f);
    }
}

TEST(CohereMelSpectrogramTests, FrameZeroMatchesADirectTransformThroughTheFilterbank) {
  // A hop of 400 over 700 samples: two frames, one valid, so frame 0 holds
  // ln(guard + mel) exactly as computed, without normalisation.
  for (float power : {1.0f, 2.0f}) {
    // With pre-emphasis off, the raw samples reach the transform, and a hop of 400 gives 700 / 400
    // + 1 = 2 columns.
    auto config = modelConfig(0.0f, power, 400);
    const CohereMelSpectrogram mel(config);
    const auto audio = testAudio(700);
    const auto output = mel.compute(audio);
    ASSERT_EQ(output.validFrames, 1);

    // Padded frame 0: 256 zeros, then the first 256 samples.
    std::vector<double> frame(512, 0.0);
    // The padded window is already 512 long, so window positions 256 to 511 line up with samples 0
    // to 255.
    for (int n = 256; n < 512; ++n) frame[n] = audio[n - 256] * static_cast<double>(mel.paddedWindow()[n]);
    std::vector<double> spectrum(257);
    for (int k = 0; k <= 256; ++k) {
      std::complex<double> x = 0;
      // A direct DFT over the 257 one-sided bins. Power 1 gives the magnitude and power 2 the
      // power spectrum.
      for (int n = 0; n < 512; ++n) x += frame[n] * std::polar(1.0, -2 * std::numbers::pi * k * n / 512);
      spectrum[k] = std::pow(std::abs(x), static_cast<double>(power));
    }
    for (int m = 0; m < 128; ++m) {
      double energy = 0;
      for (int k = 0; k <= 256; ++k) energy += mel.melFilter()[m][k] * spectrum[k];
      const double expected = std::log(static_cast<double>(config.logZeroGuard) + energy);
      // The tolerance is absolute up to a magnitude of 1 and relative beyond it.
      EXPECT_NEAR(output.mel[m][0], expected, 1e-4 * std::max(1.0, std::abs(expected))) << "power " << power << " band " << m;
    }
  }
}

TEST(CohereMelSpectrogramTests, PreEmphasisFiltersTheInputSamplesAndZeroSwitchesItOff) {
  const auto audio = testAudio(4000);
  std::vector<float> filtered(audio.size());
  filtered[0] = audio[0];
  // First-order pre-emphasis: y[0] = x[0] and y[n] = x[n] - 0.97 x[n-1].
  for (std::size_t n = 1; n < audio.size(); ++n) filtered[n] = audio[n] - 0.97f * audio[n - 1];

  const CohereMelSpectrogram withFilter(modelConfig(0.97f));
  const CohereMelSpectrogram without(modelConfig(0.0f));
  // Filtering outside with the front end's filter off must give identical mels to filtering
  // inside, and leaving the filter out must change them.
  EXPECT_EQ(withFilter.compute(audio).mel, without.compute(filtered).mel);
  EXPECT_NE(withFilter.compute(audio).mel, without.compute(audio).mel);
}

TEST(CohereMelSpectrogramTests, WindowIsASymmetricHannCentredInTheFft) {
  const CohereMelSpectrogram mel(modelConfig());
  const auto& window = mel.paddedWindow();
  ASSERT_EQ(window.size(), 512u);
  // (512 - 400) / 2 = 56 zero entries pad each side of the 400-point window.
  for (int n = 0; n < 56; ++n) {
    EXPECT_EQ(window[n], 0.0f);
    EXPECT_EQ(window[511 - n], 0.0f);
  }
  // A symmetric Hann divides by N - 1 = 399, so its first and last points are exactly zero.
  EXPECT_EQ(window[56], 0.0f);
  for (int n = 0; n < 400; ++n)
    EXPECT_NEAR(window[56 + n], 0.5 * (1 - std::cos(2 * std::numbers::pi * n / 399)), 1e-6) << n;

  const struct {
    int64_t winLength, nFFT;
  } sizes[] = {{400, 512}, {512, 512}, {257, 512}, {256, 256}, {3, 4}, {2, 2}, {1, 1}};
  for (const auto& size : sizes) {
    auto config = modelConfig();
    config.winLength = size.winLength;
    const CohereMelSpectrogram sized(config);
    EXPECT_EQ(sized.nFFT(), size.nFFT) << size.winLength;
    EXPECT_EQ(sized.paddedWindow().size(), static_cast<std::size_t>(size.nFFT)) << size.winLength;
  }
}

TEST(CohereMelSpectrogramTests, FilterbankMatchesADoublePrecisionSlaneyReference) {
  const auto filters = CohereMelSpectrogram::slaneyMelFilter(16000, 512, 128, 0.0f, 8000.0f);
  // The Slaney scale is linear below 1000 Hz at 3/200 mel per Hz, so 1000 Hz is 15 mel. Above that
  // it is logarithmic, with a step of ln(6.4) / 27 per mel.
  const double step = std::log(6.4) / 27;
  auto toMel = [&](double hz) { return hz < 1000 ? hz * 3 / 200 : 15 + std::log(hz / 1000) / step; };
  auto toHz = [&](double mel) { return mel < 15 ? mel * 200 / 3 : 1000 * std::exp((mel - 15) * step); };
  ASSERT_EQ(filters.size(), 128u);
  double largest = 0;
  for (int j = 0; j < 128; ++j) {
    // 128 triangles need 130 edges spaced evenly in mel, hence the 129 intervals. Filter j spans
    // edges j to j + 2 and peaks at edge j + 1.
    const double lower = toHz(toMel(0) + j * (toMel(8000) - toMel(0)) / 129);
    const double centre = toHz(toMel(0) + (j + 1) * (toMel(8000) - toMel(0)) / 129);
    const double upper = toHz(toMel(0) + (j + 2) * (toMel(8000) - toMel(0)) / 129);
    ASSERT_EQ(filters[j].size(), 257u);
    for (int k = 0; k <= 256; ++k) {
      // Bins are 16000 / 512 = 31.25 Hz apart.
      const double f = 16000.0 * k / 512;
      double expected = 0;
      if (f >= lower && f <= upper)
        expected = (f <= centre ? (f - lower) / (centre - lower) : (upper - f) / (upper - centre)) * 2 / (upper - lower);
      largest = std::max(largest, expected);
      EXPECT_NEAR(filters[j][k], expected, 2e-6) << j << "," << k;
    }
  }
  // This guards against an all-zero filterbank passing the comparison trivially.
  EXPECT_GT(largest, 0.01);
}

TEST(CohereMelSpectrogramTests, PadOrTruncateToAFixedFrameCount) {
  CohereMelSpectrogram::Matrix mel(3, std::vector<float>(101, 1.0f));
  // 101 columns are zero-padded to 3500. The original columns, including column 100, are kept, and
  // the valid length stays 100.
  auto [padded, length] = CohereMelSpectrogram::padOrTruncate(mel, 100, 3500);
  EXPECT_EQ(length, 100);
  for (const auto& row : padded) {
    ASSERT_EQ(row.size(), 3500u);
    EXPECT_EQ(row[100], 1.0f);
    EXPECT_EQ(row[101], 0.0f);
    EXPECT_EQ(row[3499], 0.0f);
  }
  CohereMelSpectrogram::Matrix wide(2, std::vector<float>(4000, 2.0f));
  // Cutting 4000 columns to 3500 also clamps the valid length of 3999 down to 3500.
  auto [cut, cutLength] = CohereMelSpectrogram::padOrTruncate(wide, 3999, 3500);
  EXPECT_EQ(cutLength, 3500);
  for (const auto& row : cut) EXPECT_EQ(row.size(), 3500u);
  // When the width already equals the target, the matrix comes back unchanged.
  auto [same, sameLength] = CohereMelSpectrogram::padOrTruncate(mel, 100, 101);
  EXPECT_EQ(same, mel);
  EXPECT_EQ(sameLength, 100);
  // An empty matrix reports a valid length of 0 whatever length is passed in.
  EXPECT_EQ(CohereMelSpectrogram::padOrTruncate({}, 50, 3500).second, 0);

  const CohereMelSpectrogram front(modelConfig());
  // 16000 / 160 = 100 valid frames, and a negative sample count clamps to 0.
  EXPECT_EQ(front.validFrameCount(16000), 100);
  EXPECT_EQ(front.validFrameCount(-5), 0);
}

}  // namespace

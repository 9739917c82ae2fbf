/*
 * Tests the TTS audio filters (rumble high-pass, high-frequency smoothing low-pass, de-essing high
 * shelf) against double-precision references, then checks the edge cases for short arrays. Further
 * tests fix the shelf coefficients at one setting and check applyTtsPostProcessing. They confirm
 * that de-essing lowers only a 9 kHz band, that the tested non-negative and NaN amounts skip the
 * shelf, and that smoothing runs only when asked and comes last.
 */
#include "TessaroAudio/TTS/Shared/AudioPostProcessor.h"

#include "tests/support/ToneCodec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace tessaro {
namespace {

using namespace AudioPostProcessor;

// Double-precision references of the three filters.
std::vector<double> referenceHighPass(const std::vector<float>& x, double rate, double cutoff) {
  // The output starts as a copy of the input and the loop starts at index 1, so sample 0 passes
  // through and arrays shorter than two come back unchanged. At 80 Hz and 24 kHz, a = RC / (RC +
  // dt) ≈ 0.0019894 / 0.0020311 ≈ 0.9795. A constant input makes x[i] - prevIn zero, so every
  // output after the first is 0.
  std::vector<double> y(x.begin(), x.end());
  if (x.size() < 2) return y;
  const double rc = 1 / (cutoff * 2 * std::numbers::pi), dt = 1 / rate, a = rc / (rc + dt);
  double prevIn = x[0], prevOut = 0;
  for (size_t i = 1; i < x.size(); ++i) {
    prevOut = a * (prevOut + x[i] - prevIn);
    prevIn = x[i];
    y[i] = prevOut;
  }
  return y;
}

// This is a one-pole smoother seeded with y[0] = x[0]. At 10 kHz and 24 kHz, a = dt / (dt + RC) ≈
// 4.167e-5 / 5.758e-5 ≈ 0.724. A constant input therefore stays constant.
std::vector<double> referenceLowPass(const std::vector<float>& x, double rate, double cutoff) {
  std::vector<double> y(x.begin(), x.end());
  if (x.size() < 2) return y;
  const double rc = 1 / (cutoff * 2 * std::numbers::pi), dt = 1 / rate, a = dt / (dt + rc);
  for (size_t i = 1; i < x.size(); ++i) y[i] = (1 - a) * y[i - 1] + a * x[i];
  return y;
}

// A high-shelf biquad with A = 10^(gain/40), run in transposed direct form II with both state
// values starting at 0. For -6 dB, A ≈ 0.708. Fewer than three samples are returned unchanged,
// which is why the two-sample de-ess check expects no change.
std::vector<double> referenceShelf(const std::vector<float>& x, double rate, double f0, double gainDb) {
  std::vector<double> y(x.begin(), x.end());
  if (x.size() < 3) return y;
  const double A = std::pow(10, gainDb / 40), w = 2 * std::numbers::pi * f0 / rate;
  const double al = std::sin(w) / 1.414, c = std::cos(w), s = 2 * std::sqrt(A) * al;
  const double a0 = (A + 1) - (A - 1) * c + s;
  const double b0 = A * ((A + 1) + (A - 1) * c + s) / a0, b1 = -2 * A * ((A - 1) + (A + 1) * c) / a0;
  const double b2 = A * ((A + 1) + (A - 1) * c - s) / a0, a1 = 2 * ((A - 1) - (A + 1) * c) / a0;
  const double a2 = ((A + 1) - (A - 1) * c - s) / a0;
  double z1 = 0, z2 = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    const double out = b0 * x[i] + z1;
    z1 = z2 + b1 * x[i] - a1 * out;
    z2 = b2 * x[i] - a2 * out;
    y[i] = out;
  }
  return y;
}

std::vector<float> impulse(size_t n) {
  std::vector<float> x(n, 0.0f);
  x[0] = 1.0f;
  return x;
}

std::vector<float> tone(double frequency, double rate, size_t n) {
  std::vector<float> x(n);
  for (size_t i = 0; i < n; ++i) x[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * frequency * i / rate));
  return x;
}

// The 1e-4 tolerance allows for the gap between the float filters under test and these double
// references.
void expectNear(const std::vector<float>& got, const std::vector<double>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-4) << "sample " << i;
}

// The signals cover an impulse, a step, a two-sample input, a three-sample input and a 440 Hz
// tone. The two short inputs reach the size thresholds of the references.
TEST(AudioPostProcessorTest, FiltersFollowADoublePrecisionReference) {
  std::vector<std::vector<float>> signals = {impulse(64), std::vector<float>(64, 1.0f), {0.3f, -0.2f},
                                             {0.5f, 0.1f, -0.4f}, tone(440, 24000, 256)};
  for (const auto& signal : signals) {
    auto x = signal;
    removeRumble(x, 24000, 80);
    expectNear(x, referenceHighPass(signal, 24000, 80));
    x = signal;
    smoothHighFrequencies(x, 24000, 10000);
    expectNear(x, referenceLowPass(signal, 24000, 10000));
    x = signal;
    deEss(x, 24000, 6000, -6);
    expectNear(x, referenceShelf(signal, 24000, 6000, -6));
  }
}

// Empty and one-sample arrays must come through every filter and the full chain unchanged.
TEST(AudioPostProcessorTest, ShortArraysAndTheFirstSampleAreKept) {
  for (std::vector<float> x : {std::vector<float>{}, std::vector<float>{0.7f}}) {
    const auto before = x;
    removeRumble(x, 24000, 80);
    smoothHighFrequencies(x, 24000, 10000);
    deEss(x, 24000, 6000, -6);
    applyTtsPostProcessing(x, 24000, -6, true);
    EXPECT_EQ(x, before);
  }
  std::vector<float> two{0.7f, 0.2f};
  deEss(two, 24000, 6000, -6);
  EXPECT_EQ(two, (std::vector<float>{0.7f, 0.2f}));
  std::vector<float> constant(16, 0.25f);
  removeRumble(constant, 24000, 80);
  EXPECT_EQ(constant[0], 0.25f);
  for (size_t i = 1; i < constant.size(); ++i) EXPECT_EQ(constant[i], 0.0f);
  std::vector<float> flat(16, 0.25f);
  smoothHighFrequencies(flat, 24000, 10000);
  for (float v : flat) EXPECT_FLOAT_EQ(v, 0.25f);
}

// Here w = 6000 · 2π / 24000 ≈ π/2, so cos w is about 0 and sin w about 1. The expected values are
// the coefficients for a -3 dB shelf at that angle.
TEST(AudioPostProcessorTest, ShelfCoefficientsAt24kHz6kHzMinus3dB) {
  const auto c = highShelfCoefficients(6000.0f * 6.283185f / 24000.0f, -3.0f);
  EXPECT_NEAR(c.b0, 0.84139514, 1e-6);
  EXPECT_NEAR(c.b1, 0.085031606, 1e-6);
  EXPECT_NEAR(c.b2, 0.14581876, 1e-6);
  EXPECT_NEAR(c.a1, -0.10106043, 1e-6);
  EXPECT_NEAR(c.a2, 0.17330593, 1e-6);
}

TEST(AudioPostProcessorTest, DeEssingAtMinus6dBLowersTheSibilantBandOnly) {
  // Tone blocks at 1 kHz (code 0) and 9 kHz (code 1); the first block of each
  // run lets the filters settle and is not measured.
  const tolvane::test::ToneCodec codec(24000, 2400, 1000, 8000, 2);
  const auto original = codec.encode({0, 0, 1, 1});
  auto filtered = original;
  applyTtsPostProcessing(filtered, 24000, -6, false);
  const auto before = codec.read(original);
  const auto after = codec.read(filtered);
  ASSERT_EQ(after.size(), 4u);
  EXPECT_EQ(after[1].code, 0);
  EXPECT_EQ(after[3].code, 1);
  // The 1 kHz block must keep its level within 0.3 dB, while the 9 kHz block must drop by 6 dB
  // within 0.6 dB.
  EXPECT_NEAR(after[1].levelDb - before[1].levelDb, 0.0, 0.3) << "1 kHz";
  EXPECT_NEAR(after[3].levelDb - before[3].levelDb, -6.0, 0.6) << "9 kHz";
  // Amounts of 0, +3 and NaN give the same output as the 80 Hz rumble filter alone, so for these
  // amounts no shelf is applied.
  for (float amount : {0.0f, 3.0f, std::nanf("")}) {
    auto shelved = tone(9000, 24000, 4800);
    auto plain = shelved;
    applyTtsPostProcessing(shelved, 24000, amount, false);
    removeRumble(plain, 24000, 80);
    EXPECT_EQ(shelved, plain) << amount;
  }
}

// With smoothing on, the output equals the plain chain followed by smoothHighFrequencies at 10
// kHz, which places smoothing last.
TEST(AudioPostProcessorTest, SmoothingRunsOnlyWhenAsked) {
  auto smoothed = tone(9000, 24000, 512);
  auto plain = smoothed;
  applyTtsPostProcessing(smoothed, 24000, 0, true);
  applyTtsPostProcessing(plain, 24000, 0, false);
  auto expected = plain;
  smoothHighFrequencies(expected, 24000, 10000);
  EXPECT_EQ(smoothed, expected);
}

}  // namespace
}  // namespace tessaro

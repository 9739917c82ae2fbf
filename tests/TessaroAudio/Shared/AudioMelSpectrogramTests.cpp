/*
 * Checks AudioMelSpectrogram's log-mel features against a plain double-precision reference and
 * pins its frame counts. The class offers three layouts: band-major flat, frame-major transposed,
 * and a nested one indexed first, band, frame. Each of these is traced: centre padding, pre-padded
 * framing, padding the frame count to a multiple, requested frame counts, the sample before the
 * clip used by pre-emphasis, and the two guards on the logarithm. The reference repeats the steps
 * slowly: pre-emphasis, zero padding, a Hann window centred in the FFT frame, a direct DFT, a
 * Slaney filterbank and a guarded natural log.
 */
#include "TessaroAudio/Shared/AudioMelSpectrogram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

using tessaro::AudioMelSpectrogram;
using Mode = AudioMelSpectrogram::PaddingMode;

namespace {

// A tone, a low hum and noise, so that every band, also the lowest ones that
// the pre-emphasis nearly removes, has energy well above the rounding of a
// float transform (about 1e-7 of the frame's energy).
std::vector<float> testSignal(std::size_t count, unsigned seed = 7) {
  // Fixed seeds make the noise, and so the expected values, the same on every run.
  std::mt19937 random(seed);
  std::normal_distribution<float> noise(0.0f, 0.1f);
  std::vector<float> samples(count);
  for (std::size_t i = 0; i < count; ++i)
    samples[i] = 0.4f * std::sin(2 * std::numbers::pi_v<float> * 440.0f * float(i) / 16000.0f) +
                 0.5f * std::sin(2 * std::numbers::pi_v<float> * 30.0f * float(i) / 16000.0f) + noise(random);
  return samples;
}

// The front end written out plainly in double precision: direct DFT, the
// Slaney filterbank from its definition, natural log with the guard.
struct Reference {
  int sampleRate = 16000, nMels = 128, nFFT = 512, hop = 160, win = 400;
  double preemph = 0.97, logFloor = std::pow(2.0, -24);
  bool additive = true, periodic = false;

  // This is the Slaney scale. It is linear at 200/3 Hz per mel up to 1000 Hz (mel 15), then gives
  // 27 mels for each factor of 6.4.
  static double hzToMel(double f) { return f < 1000 ? f / (200.0 / 3) : 15 + std::log(f / 1000) / (std::log(6.4) / 27); }
  static double melToHz(double m) { return m < 15 ? m * (200.0 / 3) : 1000 * std::exp((m - 15) * (std::log(6.4) / 27)); }

  std::vector<double> filter(int m) const {
    const double lo = hzToMel(0), hi = hzToMel(sampleRate / 2.0);
    // nMels + 2 points lie equally spaced in mel from 0 Hz to Nyquist. Filter m rises from point m
    // to point m + 1 and falls to point m + 2.
    auto point = [&](int i) { return melToHz(lo + (hi - lo) * i / (nMels + 1)); };
    const double left = point(m), centre = point(m + 1), right = point(m + 2);
    std::vector<double> row(nFFT / 2 + 1);
    for (int j = 0; j <= nFFT / 2; ++j) {
      const double f = double(sampleRate) * j / nFFT;
      // The height 2 / (right - left) gives each triangle unit area over hertz.
      if (left <= f && f < centre) row[j] = 2 / (right - left) * (f - left) / (centre - left);
      else if (centre <= f && f <= right) row[j] = 2 / (right - left) * (right - f) / (right - centre);
    }
    return row;
  }

  // Frame-major features of `frames` frames, centre padding.
  std::vector<double> features(const std::vector<float>& audio, float last, int frames, bool center) const {
    const int pad = center ? nFFT / 2 : 0;
    std::vector<double> signal(audio.size() + 2 * pad, 0.0);
    for (std::size_t i = 0; i < audio.size(); ++i)
      signal[pad + i] = audio[i] - preemph * (i == 0 ? last : audio[i - 1]);
    std::vector<std::vector<double>> bank;
    for (int m = 0; m < nMels; ++m) bank.push_back(filter(m));
    std::vector<double> out;
    // The window sits in the middle of the FFT frame, with (512 - 400) / 2 = 56 zeros on each side
    // by default.
    const int offset = (nFFT - win) / 2;
    for (int t = 0; t < frames; ++t) {
      std::vector<double> frame(nFFT, 0.0);
      for (int j = 0; j < win; ++j) {
        const std::size_t index = std::size_t(offset + t * hop + j);
        // The symmetric window divides by win - 1, and the periodic one divides by win.
        const double w = 0.5 * (1 - std::cos(2 * std::numbers::pi * j / (periodic ? win : win - 1)));
        if (index < signal.size()) frame[offset + j] = signal[index] * w;
      }
      std::vector<double> power(nFFT / 2 + 1);
      for (int k = 0; k <= nFFT / 2; ++k) {
        double re = 0, im = 0;
        for (int n = 0; n < nFFT; ++n) {
          re += frame[n] * std::cos(2 * std::numbers::pi * k * n / nFFT);
          im -= frame[n] * std::sin(2 * std::numbers::pi * k * n / nFFT);
        }
        power[k] = re * re + im * im;
      }
      for (int m = 0; m < nMels; ++m) {
        double sum = 0;
        for (int k = 0; k <= nFFT / 2; ++k) sum += bank[m][k] * power[k];
        // Additive mode logs sum + floor, while clamped mode logs the larger of the two.
        out.push_back(additive ? std::log(sum + logFloor) : std::log(std::max(sum, logFloor)));
      }
    }
    return out;
  }
};

}  // namespace

TEST(AudioMelSpectrogram, FrameCountsOfOneSecondInTheThreeLayouts) {
  AudioMelSpectrogram mel;
  const std::vector<float> second(16000, 0.0f);
  // Centre padding gives 1 + 16000 / 160 = 101 frames. Pre-padded framing needs whole 512-sample
  // frames: 1 + (16000 - 512) / 160 rounded down is 97. The nested layout frames by the 400-sample
  // window: 1 + (16000 - 400) / 160 rounded down is 98.
  EXPECT_EQ(mel.computeFlat(second, 0).melLength, 101);
  EXPECT_EQ(mel.computeFlatTransposed(second, 0).melLength, 101);
  EXPECT_EQ(mel.computeFlatTransposed(second, 0, Mode::prePadded).melLength, 97);
  const auto plain = mel.compute(second);
  EXPECT_EQ(plain.melLength, 98);
  ASSERT_EQ(plain.mel.size(), 1u);
  ASSERT_EQ(plain.mel[0].size(), 128u);
  EXPECT_EQ(plain.mel[0][0].size(), 98u);
}

TEST(AudioMelSpectrogram, MatchesAPlainReferenceInBothLayouts) {
  AudioMelSpectrogram mel;
  const auto audio = testSignal(4000);
  const float last = 0.3f;
  Reference reference;
  // 4000 samples with centre padding give 1 + 4000 / 160 = 26 frames.
  const auto expected = reference.features(audio, last, 26, true);

  const auto transposed = mel.computeFlatTransposed(audio, last);
  ASSERT_EQ(transposed.melLength, 26);
  ASSERT_EQ(transposed.mel.size(), expected.size());
  // Within 1e-4 wherever a band holds more than 1e-4 of energy. Below that a
  // float transform's rounding (about 1e-7 of the frame's energy) shows in
  // the logarithm, and a narrow low band of noise can dip that far by chance.
  for (std::size_t i = 0; i < expected.size(); ++i)
    ASSERT_NEAR(transposed.mel[i], expected[i], expected[i] > std::log(1e-4) ? 1e-4 : 1e-3)
        << "frame " << i / 128 << " band " << i % 128;

  const auto flat = mel.computeFlat(audio, last);
  ASSERT_EQ(flat.numFrames, 26);
  for (int t = 0; t < 26; ++t)
    for (int m = 0; m < 128; ++m)
      ASSERT_EQ(flat.mel[std::size_t(m * 26 + t)], transposed.mel[std::size_t(t * 128 + m)]) << t << " " << m;
}

TEST(AudioMelSpectrogram, PeriodicClampedConfigurationMatchesTheReference) {
  // This setup uses a periodic window as long as the FFT, no pre-emphasis and a clamped 1e-10
  // floor. 1000 samples at hop 80 give 1 + 12 = 13 frames.
  AudioMelSpectrogram mel(8000, 23, 256, 80, 256, 0.0f, 1, 1e-10f, AudioMelSpectrogram::LogFloorMode::clamped, true);
  Reference reference;
  reference.sampleRate = 8000;
  reference.nMels = 23;
  reference.nFFT = 256;
  reference.hop = 80;
  reference.win = 256;
  reference.preemph = 0;
  reference.logFloor = 1e-10;
  reference.additive = false;
  reference.periodic = true;
  const auto audio = testSignal(1000, 3);
  const auto expected = reference.features(audio, 0, 13, true);
  const auto actual = mel.computeFlatTransposed(audio, 0.9f);  // no pre-emphasis: the last sample is ignored
  ASSERT_EQ(actual.melLength, 13);
  for (std::size_t i = 0; i < expected.size(); ++i) ASSERT_NEAR(actual.mel[i], expected[i], 1e-4) << i;
}

TEST(AudioMelSpectrogram, PadsTheFrameCountWithZeroFrames) {
  AudioMelSpectrogram mel(16000, 128, 512, 160, 400, 0.97f, 16);
  const auto result = mel.computeFlatTransposed(testSignal(16000), 0);
  // 101 natural frames are padded up to the next multiple of 16, which is 112, with zero frames
  // after them.
  EXPECT_EQ(result.melLength, 101);
  EXPECT_EQ(result.numFrames, 112);
  ASSERT_EQ(result.mel.size(), 112u * 128u);
  for (std::size_t i = 101 * 128; i < result.mel.size(); ++i) ASSERT_EQ(result.mel[i], 0.0f);

  AudioMelSpectrogram eight(16000, 128, 512, 160, 400, 0.97f, 8);
  const auto flat = eight.computeFlat(testSignal(16000), 0);
  EXPECT_EQ(flat.melLength, 101);
  // With a multiple of 8 the count rounds to 104, and the three extra columns of each band are
  // zero.
  EXPECT_EQ(flat.numFrames, 104);
  for (int m = 0; m < 128; ++m)
    for (int t = 101; t < 104; ++t) ASSERT_EQ(flat.mel[std::size_t(m * 104 + t)], 0.0f);

  for (int padTo : {0, -3}) {
    AudioMelSpectrogram raised(16000, 128, 512, 160, 400, 0.97f, padTo);
    // A zero or negative multiple is raised to 1, which leaves 1 + 1600 / 160 = 11 frames
    // unpadded.
    EXPECT_EQ(raised.padTo(), 1);
    EXPECT_EQ(raised.computeFlat(testSignal(1600), 0).numFrames, 11);
  }
}

TEST(AudioMelSpectrogram, EmptyAudioAndZeroExpectedFrames) {
  AudioMelSpectrogram mel;
  for (const auto& result : {mel.computeFlat({}, 0), mel.computeFlatTransposed({}, 0),
                             mel.computeFlatTransposed(testSignal(1600), 0, Mode::center, 0)}) {
    // Empty audio, and an explicit expected count of zero, both yield one all-zero frame:
    // numFrames is 1 but melLength is 0.
    EXPECT_EQ(result.mel, std::vector<float>(128, 0.0f));
    EXPECT_EQ(result.melLength, 0);
    EXPECT_EQ(result.numFrames, 1);
  }
  const auto plain = mel.compute({});
  // The nested layout returns nothing at all for empty audio.
  EXPECT_TRUE(plain.mel.empty());
  EXPECT_EQ(plain.melLength, 0);
}

TEST(AudioMelSpectrogram, PrePaddedFrameCountAroundOneFrame) {
  AudioMelSpectrogram mel;
  // At one hop (160 samples) short of the 512-sample frame there is no frame, and one sample more
  // gives one.
  EXPECT_EQ(mel.computeFlatTransposed(testSignal(512 - 159), 0, Mode::prePadded).melLength, 1);
  EXPECT_EQ(mel.computeFlatTransposed(testSignal(512 - 160), 0, Mode::prePadded).melLength, 0);
}

TEST(AudioMelSpectrogram, ExpectedFramesBeyondTheSignalAreTheLogGuard) {
  AudioMelSpectrogram mel;
  const auto audio = testSignal(1600);  // 11 natural frames
  const auto result = mel.computeFlatTransposed(audio, 0, Mode::center, 20);
  EXPECT_EQ(result.melLength, 20);
  // Frames beyond the 11 the signal covers carry the log of the additive guard 2^-24, the same
  // value as silence.
  const float guard = std::log(5.9604645e-8f);
  for (std::size_t i = 19 * 128; i < 20 * 128; ++i) ASSERT_FLOAT_EQ(result.mel[i], guard);
  // The natural frames are unchanged by asking for more.
  const auto natural = mel.computeFlatTransposed(audio, 0);
  for (std::size_t i = 0; i < natural.mel.size(); ++i) ASSERT_EQ(result.mel[i], natural.mel[i]);
}

TEST(AudioMelSpectrogram, SilenceIsTheLogOfTheGuard) {
  AudioMelSpectrogram recognizer;
  for (float v : recognizer.computeFlatTransposed(std::vector<float>(3200, 0.0f), 0).mel)
    ASSERT_FLOAT_EQ(v, float(-24 * std::numbers::ln2));
  AudioMelSpectrogram diarizer(16000, 80, 400, 160, 400, 0.0f, 1, 1e-10f,
                               AudioMelSpectrogram::LogFloorMode::clamped, true);
  for (float v : diarizer.computeFlat(std::vector<float>(3200, 0.0f), 0).mel)
    ASSERT_FLOAT_EQ(v, float(-10 * std::numbers::ln10));
}

TEST(AudioMelSpectrogram, LastSampleOnlyTouchesTheFirstFrames) {
  AudioMelSpectrogram mel;
  const auto audio = testSignal(3200);
  // Only sample 0's pre-emphasis reads the given last sample, so only frames whose window covers
  // it may change.
  const auto a = mel.computeFlatTransposed(audio, 0.0f);
  const auto b = mel.computeFlatTransposed(audio, 0.8f);
  bool firstDiffers = false;
  for (std::size_t i = 0; i < 128; ++i) firstDiffers |= a.mel[i] != b.mel[i];
  EXPECT_TRUE(firstDiffers);
  // Sample 0 sits at padded index 256; frames from 2 on start beyond it.
  for (std::size_t i = 2 * 128; i < a.mel.size(); ++i) ASSERT_EQ(a.mel[i], b.mel[i]);
}

TEST(AudioMelSpectrogram, WindowsAndFilterbankShapes) {
  const auto symmetric = AudioMelSpectrogram::createHannWindow(400, false);
  // The symmetric window is zero at both ends. The periodic one stops one step short of zero and
  // peaks at 1 in the middle, at index 200.
  EXPECT_FLOAT_EQ(symmetric.front(), 0.0f);
  EXPECT_NEAR(symmetric.back(), 0.0f, 1e-6);
  const auto periodic = AudioMelSpectrogram::createHannWindow(400, true);
  EXPECT_FLOAT_EQ(periodic.front(), 0.0f);
  EXPECT_GT(periodic.back(), 1e-5f);
  EXPECT_FLOAT_EQ(periodic[200], 1.0f);

  AudioMelSpectrogram mel;
  // With the default settings fMax is half of the 16 kHz rate.
  EXPECT_FLOAT_EQ(mel.fMax(), 8000.0f);
  const auto bank = mel.getFilterbank();
  ASSERT_EQ(bank.size(), 128u);
  // Each filter has 257 = 512 / 2 + 1 FFT bins.
  ASSERT_EQ(bank[0].size(), 257u);
  // Unit area over hertz: the bins are 31.25 Hz apart, so wide filters sum to about 1/31.25.
  double area = 0;
  for (float w : bank[100]) area += w * 31.25;
  EXPECT_NEAR(area, 1.0, 0.02);
  // Higher filters are wider in hertz, so unit area leaves them a lower peak.
  EXPECT_LT(*std::max_element(bank[120].begin(), bank[120].end()),
            *std::max_element(bank[60].begin(), bank[60].end()));
}

TEST(AudioMelSpectrogram, BatchLayoutAgreesWithThePrePaddedFrames) {
  // With the window as long as the frame and no pre-emphasis, the batch
  // layout's frame t and the pre-padded frame t cover the same samples.
  AudioMelSpectrogram mel(16000, 40, 400, 160, 400, 0.0f, 1, 1e-10f, AudioMelSpectrogram::LogFloorMode::clamped, true);
  const auto audio = testSignal(4000);
  const auto batch = mel.compute(audio);
  const auto flat = mel.computeFlatTransposed(audio, 0, Mode::prePadded);
  // (4000 - 400) / 160 + 1, rounded down, is 23 in both layouts.
  ASSERT_EQ(batch.melLength, 23);
  ASSERT_EQ(flat.melLength, 23);
  for (int t = 0; t < 23; ++t)
    for (int m = 0; m < 40; ++m)
      ASSERT_NEAR(batch.mel[0][std::size_t(m)][std::size_t(t)], flat.mel[std::size_t(t * 40 + m)], 1e-5) << t << " " << m;
}

/*
 * Checks that ToneCodec round-trips codes through samples and through a 16-bit WAV file, and that
 * its levels are RMS decibels.
 */
#include "tests/support/ToneCodec.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>

namespace tolvane::test {
namespace {

TEST(ToneCodecTest, CodesAndSilenceComeBackFromSamplesAndFromAFile) {
  // 24000 Hz, 480-sample (20 ms) blocks, codes at 500 + 250k Hz; code 31 is 8250 Hz, below the
  // 12000 Hz Nyquist limit.
  const ToneCodec codec(24000, 480, 500, 250, 32);
  const std::vector<int> codes = {0, 5, 31, -1, 12, 12, 3};
  const auto samples = codec.encode(codes);
  ASSERT_EQ(samples.size(), codes.size() * 480);
  // The phase is carried: two blocks of one code are one unbroken sine.
  const auto twice = codec.encode({12, 12});
  // Samples 470–489 straddle the join at 480 between the two blocks.
  for (size_t i = 470; i < 490; ++i) {
    // encode starts the phase at 0 and carries it, so sample i is 0.5·sin(2πf·i/fs) on both sides
    // of the join.
    EXPECT_NEAR(twice[i], 0.5 * std::sin(2 * M_PI * codec.frequency(12) * double(i) / 24000), 1e-3) << i;
  }
  auto check = [&](const std::vector<ToneBlock>& blocks) {
    ASSERT_EQ(blocks.size(), codes.size());
    for (size_t i = 0; i < codes.size(); ++i) {
      if (codes[i] < 0) EXPECT_FALSE(blocks[i].code.has_value()) << i;
      else EXPECT_EQ(blocks[i].code, codes[i]) << i;
    }
  };
  check(codec.read(samples));

  TemporaryFolder folder;
  const auto file = folder / "tones.wav";
  SF_INFO info{};
  info.samplerate = 24000;
  info.channels = 1;
  // 16-bit PCM rounds each sample, so the file check shows that decoding survives quantisation.
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* handle = sf_open(file.c_str(), SFM_WRITE, &info);
  ASSERT_NE(handle, nullptr);
  sf_writef_float(handle, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(handle);
  check(codec.readFile(file));
  EXPECT_THROW(codec.readFile(folder / "missing.wav"), std::runtime_error);
}

TEST(ToneCodecTest, LevelsAreRmsDecibels) {
  const ToneCodec codec(24000, 2400, 1000, 0, 1, 1.0);
  const auto blocks = codec.read(codec.encode({0}));
  ASSERT_EQ(blocks.size(), 1u);
  // One 1000 Hz block at amplitude 1.0 has RMS 1/√2, which is about −3.01 dB.
  EXPECT_NEAR(blocks[0].levelDb, 20 * std::log10(1 / std::sqrt(2.0)), 0.01);
}

}  // namespace
}  // namespace tolvane::test

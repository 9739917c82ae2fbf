/*
 * Checks that AudioWAV::data turns float samples into a 44-byte mono 16-bit PCM WAV header
 * followed by little-endian samples. The helpers below read little-endian fields, four-character
 * tags and samples straight out of the returned byte vector. The tests cover the header fields,
 * how a fractional rate is truncated, empty input, the quantisation table and peak normalization.
 */
#include "TessaroAudio/Shared/AudioWAV.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

using tessaro::AudioWAV;

namespace {

// Assembles four bytes least significant first, as every WAV header field is stored.
std::uint32_t u32(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  return std::uint32_t(bytes[offset]) | std::uint32_t(bytes[offset + 1]) << 8 |
         std::uint32_t(bytes[offset + 2]) << 16 | std::uint32_t(bytes[offset + 3]) << 24;
}

std::uint16_t u16(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  return std::uint16_t(bytes[offset] | bytes[offset + 1] << 8);
}

std::int16_t sampleAt(const std::vector<std::uint8_t>& bytes, std::size_t index) {
  // Sample i starts at byte 44 + 2i, just past the header; the unsigned value is reinterpreted as
  // signed, so 0xC001 reads as -16383.
  return static_cast<std::int16_t>(u16(bytes, 44 + 2 * index));
}

std::string tag(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  return std::string(reinterpret_cast<const char*>(bytes.data() + offset), 4);
}

}  // namespace

TEST(AudioWAV, WritesCanonicalHeader) {
  const auto bytes = AudioWAV::data({0.25f, -0.25f, 0.0f}, 24000, false);
  ASSERT_EQ(bytes.size(), 44u + 6u);
  EXPECT_EQ(tag(bytes, 0), "RIFF");
  // The RIFF size is 36 plus the data length: three samples of two bytes give 36 + 6 = 42.
  EXPECT_EQ(u32(bytes, 4), 36u + 6u);
  EXPECT_EQ(tag(bytes, 8), "WAVE");
  EXPECT_EQ(tag(bytes, 12), "fmt ");
  EXPECT_EQ(u32(bytes, 16), 16u);
  EXPECT_EQ(u16(bytes, 20), 1u);
  EXPECT_EQ(u16(bytes, 22), 1u);
  EXPECT_EQ(u32(bytes, 24), 24000u);
  // Byte rate is rate × one channel × two bytes: 24000 × 2 = 48000, and the block align that
  // follows is 2.
  EXPECT_EQ(u32(bytes, 28), 48000u);
  EXPECT_EQ(u16(bytes, 32), 2u);
  EXPECT_EQ(u16(bytes, 34), 16u);
  EXPECT_EQ(tag(bytes, 36), "data");
  EXPECT_EQ(u32(bytes, 40), 6u);
}

TEST(AudioWAV, TruncatesFractionalRateAndByteRate) {
  const auto bytes = AudioWAV::data({}, 22050.5, false);
  EXPECT_EQ(u32(bytes, 24), 22050u);
  // 44101 is truncate(22050.5 × 2), not 22050 × 2 = 44100, so the byte rate comes from the
  // unrounded rate.
  EXPECT_EQ(u32(bytes, 28), 44101u);
}

TEST(AudioWAV, EmptyInputIsHeaderOnlyWithOrWithoutNormalization) {
  for (bool normalize : {false, true}) {
    const auto bytes = AudioWAV::data({}, 16000, normalize);
    ASSERT_EQ(bytes.size(), 44u);
    EXPECT_EQ(u32(bytes, 4), 36u);
    EXPECT_EQ(u32(bytes, 40), 0u);
  }
}

// Values scale by 32767 and truncate toward zero: 0.5 gives 16383.5, so 16383; 0.99999 gives
// 32766; -0.00001 gives 0. Out-of-range input clamps to ±32767, never -32768, and NaN becomes
// 32767.
TEST(AudioWAV, QuantisesAsTheTableSays) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float input;
    std::int16_t expected;
  } cases[] = {
      {1.0f, 32767},   {-1.0f, -32767}, {0.5f, 16383},   {-0.5f, -16383}, {0.0f, 0},
      {1.5f, 32767},   {-7.0f, -32767}, {nan, 32767},    {0.99999f, 32766}, {-0.00001f, 0},
  };
  std::vector<float> samples;
  for (const auto& c : cases) samples.push_back(c.input);
  const auto bytes = AudioWAV::data(samples, 16000, false);
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(sampleAt(bytes, i), cases[i].expected) << "input " << cases[i].input;
}

TEST(AudioWAV, NormalizationScalesThePeakToFullScale) {
  const auto plain = AudioWAV::data({0.5f, -0.5f}, 16000, false);
  EXPECT_EQ(sampleAt(plain, 0), 16383);
  EXPECT_EQ(sampleAt(plain, 1), -16383);

  const auto normalized = AudioWAV::data({0.5f, -0.5f}, 16000, true);
  EXPECT_EQ(sampleAt(normalized, 0), 32767);
  EXPECT_EQ(sampleAt(normalized, 1), -32767);

  // The peak magnitude here is 2.0, so every sample is halved before quantising and -2.0 lands on
  // full scale.
  const auto louder = AudioWAV::data({0.25f, -2.0f}, 16000, true);
  EXPECT_EQ(sampleAt(louder, 0), 4095);  // 0.125 × 32767
  EXPECT_EQ(sampleAt(louder, 1), -32767);
}

// A zero peak, negative zero included, must still leave every sample at 0.
TEST(AudioWAV, SilenceWithNormalizationStaysSilent) {
  const auto bytes = AudioWAV::data({0.0f, 0.0f, -0.0f}, 16000, true);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(sampleAt(bytes, i), 0);
}

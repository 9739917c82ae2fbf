// The Unified window configuration: derived sizes of the four streaming
// presets, the context suffix, the encoder precision's raw values, and the
// configurations refused instead of computed with wrapped arithmetic.

#include "TessaroAudio/ASR/Parakeet/Unified/UnifiedConfig.h"

#include "TessaroAudio/ASR/Parakeet/Unified/UnifiedEncoderPrecision.h"
#include "tests/support/ErrorText.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tessaro;
using tolvane::test::errorText;

namespace {

// Builds the default configuration with only the chunk and right-context frame counts changed.
UnifiedConfig preset(std::int64_t chunk, std::int64_t right) {
  UnifiedConfig config;
  config.chunkFrames = chunk;
  config.rightFrames = right;
  return config;
}

TEST(UnifiedConfigTest, PresetsDeriveTheirSizes) {
  struct Row {
    std::int64_t chunk, right, latencyMs, windowSamples;
    const char* suffix;
  };
  // Each window is (70 + chunk + right) frames × 1280: 13/13 gives 96 × 1280 = 122880. Latency is
  // (chunk + right) × 1280 samples in ms at 16 kHz: 26 frames give 2080.
  for (const Row& row : {Row{13, 13, 2080, 122880, "70_13_13"}, Row{7, 7, 1120, 107520, "70_7_7"},
                         Row{2, 2, 320, 94720, "70_2_2"}, Row{7, 1, 640, 99840, "70_7_1"}}) {
    SCOPED_TRACE(row.suffix);
    const auto config = preset(row.chunk, row.right);
    EXPECT_NO_THROW(config.validate());
    EXPECT_EQ(config.latencyMs(), row.latencyMs);
    EXPECT_EQ(config.windowSamples(), row.windowSamples);
    EXPECT_EQ(config.contextSuffix(), row.suffix);
    EXPECT_EQ(config.chunkSamples(), row.chunk * 1280);
    EXPECT_EQ(config.rightSamples(), row.right * 1280);
  }
  // Integer division: 3 frames of 1000 samples at 7 kHz are 428 ms.
  UnifiedConfig odd = preset(2, 1);
  odd.frameSamples = 1000;
  odd.sampleRate = 7000;
  // (2 + 1) × 1000 × 1000 / 7000 = 428.57…, truncated to 428.
  EXPECT_EQ(odd.latencyMs(), 428);
}

TEST(UnifiedConfigTest, OverflowZeroRatesAndWideBlankIdsAreErrors) {
  const auto huge = std::numeric_limits<std::int64_t>::max();
  struct Row {
    const char* name;
    UnifiedConfig config;
    const char* message;
  };
  UnifiedConfig zeroRate, zeroFrame, wideBlank, negativeBlank, wideWindow, wideFrames, wideLatency;
  zeroRate.sampleRate = 0;
  zeroFrame.frameSamples = 0;
  // 4294967296 is 2^32, one past what 32 bits hold; the negative id is one below the int32
  // minimum.
  wideBlank.blankIdx = 4294967296;
  negativeBlank.blankIdx = -2147483649;
  wideWindow.leftFrames = huge;
  // The 96 window frames times max / 50 samples exceed the int64 range, although each factor fits.
  wideFrames.frameSamples = huge / 50;
  // chunkFrames × 1280 × 1000 already comes close to the int64 maximum, so adding the 13 right
  // frames' share overflows the millisecond product.
  wideLatency.chunkFrames = huge / 1280 / 1000;
  const Row rows[] = {
      {"zero rate", zeroRate, "the sample rate 0 is below 1"},
      {"zero frame", zeroFrame, "the frame length 0 is below 1"},
      {"wide blank", wideBlank, "the blank id 4294967296 does not fit in 32 bits"},
      {"negative blank", negativeBlank, "the blank id -2147483649 does not fit in 32 bits"},
      {"window frames", wideWindow, "the window overflows"},
      {"window samples", wideFrames, "the window overflows"},
      {"latency", wideLatency, "the latency overflows"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(errorText([&] { row.config.validate(); }),
              std::string("ASR processing failed: Invalid Unified configuration: ") + row.message);
  }
  // latencyMs itself refuses a zero sample rate, with its own message, instead of dividing by it.
  EXPECT_EQ(errorText([&] { zeroRate.latencyMs(); }),
            "ASR processing failed: Invalid Unified configuration: the sample rate is 0");
  EXPECT_EQ(errorText([&] { wideWindow.windowSamples(); }),
            "ASR processing failed: Invalid Unified configuration: the window overflows");
  UnifiedConfig edge;
  edge.blankIdx = std::numeric_limits<std::int32_t>::max();
  // The int32 maximum is the largest blank id that passes.
  EXPECT_NO_THROW(edge.validate());
}

TEST(UnifiedEncoderPrecisionTest, RawValuesAreExactAndCaseSensitive) {
  EXPECT_EQ(UnifiedEncoderPrecisions::allCases,
            (std::array<UnifiedEncoderPrecision, 2>{UnifiedEncoderPrecision::int8, UnifiedEncoderPrecision::fp16}));
  EXPECT_EQ(UnifiedEncoderPrecisions::rawValue(UnifiedEncoderPrecision::int8), "int8");
  EXPECT_EQ(UnifiedEncoderPrecisions::rawValue(UnifiedEncoderPrecision::fp16), "fp16");
  EXPECT_EQ(UnifiedEncoderPrecisions::fromRawValue("fp16"), UnifiedEncoderPrecision::fp16);
  // Only the exact lower-case strings map to a precision; changes of case, extra spaces, empty
  // text and unknown names give nullopt.
  for (const char* other : {"INT8", "Fp16", "int8 ", "", "int4"})
    EXPECT_EQ(UnifiedEncoderPrecisions::fromRawValue(other), std::nullopt) << other;
}

}  // namespace

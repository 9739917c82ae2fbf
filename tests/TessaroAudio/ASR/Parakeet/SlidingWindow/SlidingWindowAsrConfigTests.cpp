// The sliding-window configuration: presets, constructors, window length,
// the validation rulings and the error texts.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/SlidingWindowAsrConfig.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/SlidingWindowAsrError.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/SlidingWindowTranscriptionUpdate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tessaro;

namespace {

// Runs validate and returns the refusal text, or an empty string when the configuration passes. A
// refusal of any other kind fails the test through the check inside the catch.
std::string refusal(const SlidingWindowAsrConfig& config) {
  try {
    config.validate();
  } catch (const SlidingWindowAsrError& error) {
    EXPECT_EQ(error.kind(), SlidingWindowAsrError::Kind::invalidConfiguration);
    return error.what();
  }
  return "";
}

TEST(SlidingWindowAsrConfigTests, PresetsFillOneModelWindowAndValidate) {
  // Both presets use an 11 s chunk with 2 s of context on each side, 15 s in all. That is exactly
  // the model's limit of 240000 samples at 16 kHz.
  for (const auto* preset : {&SlidingWindowAsrConfig::defaultConfig(), &SlidingWindowAsrConfig::streaming()}) {
    EXPECT_EQ(preset->windowSamples(), 240000);
    EXPECT_NO_THROW(preset->validate());
    EXPECT_EQ(preset->chunkSeconds, 11.0);
    EXPECT_EQ(preset->minContextForConfirmation, 10.0);
  }
  // The presets differ only in how readily they confirm and how often they hypothesize: streaming
  // confirms at 0.80 with 1 s hypotheses, the default at 0.85 with 2 s.
  EXPECT_EQ(SlidingWindowAsrConfig::defaultConfig().confirmationThreshold, 0.85);
  EXPECT_EQ(SlidingWindowAsrConfig::defaultConfig().hypothesisChunkSeconds, 2.0);
  EXPECT_EQ(SlidingWindowAsrConfig::streaming().confirmationThreshold, 0.80);
  EXPECT_EQ(SlidingWindowAsrConfig::streaming().hypothesisChunkSeconds, 1.0);
}

TEST(SlidingWindowAsrConfigTests, AWindowAboveFifteenSecondsNamesTheSumAndTheSamples) {
  SlidingWindowAsrConfig config;
  // One more second of chunk gives 2 + 12 + 2 = 16 s, or 256000 samples, one second over the
  // limit. The message spells out both sums.
  config.chunkSeconds = 12;
  EXPECT_EQ(config.windowSamples(), 256000);
  EXPECT_EQ(refusal(config),
            "Invalid configuration: leftContextSeconds + chunkSeconds + rightContextSeconds = 16.0s (256000 samples) "
            "exceeds the model's maximum input of 15.0s (240000 samples at 16 kHz)");
  // Truncation is per part: 2.00005 s is 32000.8 samples and counts as 32000.
  SlidingWindowAsrConfig edge;
  edge.leftContextSeconds = 2.00005;
  // 32000 + 176000 + 32000 is exactly 240000, so the edge is accepted rather than refused by one
  // sample.
  EXPECT_EQ(edge.windowSamples(), 240000);
  EXPECT_NO_THROW(edge.validate());
}

TEST(SlidingWindowAsrConfigTests, LengthsThatWouldStallTheWindowsAreRefused) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double chunk, left, right;
    const char* message;
  };
  // A chunk of 0.00001 s is 0.16 samples and truncates to none. 1e300 is finite yet refused with
  // the same text. Contexts may be zero but not negative, NaN or 1e300. Values appear as the
  // message prints them, for example 0 as "0.0" and NaN as "nan".
  const Case cases[] = {
      {0, 2, 2, "Invalid configuration: chunkSeconds = 0.0 must be finite and at least one sample long"},
      {nan, 2, 2, "Invalid configuration: chunkSeconds = nan must be finite and at least one sample long"},
      {-1, 2, 2, "Invalid configuration: chunkSeconds = -1.0 must be finite and at least one sample long"},
      {0.00001, 0, 0, "Invalid configuration: chunkSeconds = 1e-05 must be finite and at least one sample long"},
      {inf, 2, 2, "Invalid configuration: chunkSeconds = inf must be finite and at least one sample long"},
      {1e300, 2, 2, "Invalid configuration: chunkSeconds = 1e+300 must be finite and at least one sample long"},
      {11, -0.5, 2, "Invalid configuration: leftContextSeconds = -0.5 must be finite and not negative"},
      {11, 2, nan, "Invalid configuration: rightContextSeconds = nan must be finite and not negative"},
      {11, 2, 1e300, "Invalid configuration: rightContextSeconds = 1e+300 must be finite and not negative"},
  };
  for (const auto& c : cases) {
    SlidingWindowAsrConfig config;
    config.chunkSeconds = c.chunk;
    config.leftContextSeconds = c.left;
    config.rightContextSeconds = c.right;
    SCOPED_TRACE(c.message);
    EXPECT_EQ(refusal(config), c.message);
  }
  SlidingWindowAsrConfig smallest;
  // One sample at 16 kHz is the shortest chunk accepted.
  smallest.chunkSeconds = 1.0 / 16000;
  EXPECT_NO_THROW(smallest.validate());
}

TEST(SlidingWindowAsrConfigTests, CustomAndApplyingChangeOnlyTheirFields) {
  // custom sets the chunk and the threshold and leaves the 2 s left context alone. The hypothesis
  // length comes out as 0.75 for a 1.5 s chunk but 1.0 for an 11 s chunk, so it is not always half
  // the chunk.
  const auto short_ = SlidingWindowAsrConfig::custom(1.5, 0.7);
  EXPECT_EQ(short_.chunkSeconds, 1.5);
  EXPECT_EQ(short_.hypothesisChunkSeconds, 0.75);
  EXPECT_EQ(short_.confirmationThreshold, 0.7);
  EXPECT_EQ(short_.leftContextSeconds, 2.0);
  EXPECT_EQ(SlidingWindowAsrConfig::custom(11, 0.9).hypothesisChunkSeconds, 1.0);

  TdtConfig decoding;
  decoding.maxSymbolsPerStep = 3;
  // applying returns a changed copy, so the language survives the later decoding change and the
  // 1.5 s chunk survives both.
  const auto withLanguage = short_.applying(std::optional<Language>(Language::french));
  const auto withDecoding = withLanguage.applying(decoding);
  EXPECT_EQ(withDecoding.language, Language::french);
  EXPECT_EQ(withDecoding.chunkSeconds, 1.5);
  EXPECT_EQ(withDecoding.asrConfig().tdtConfig().maxSymbolsPerStep, 3);
  // An empty optional clears the language rather than keeping the previous one.
  EXPECT_EQ(withDecoding.applying(std::optional<Language>()).language, std::nullopt);
  // The nested recognizer configuration defaults to blank id 8192 and 16000 Hz input.
  EXPECT_EQ(SlidingWindowAsrConfig().asrConfig().tdtConfig().blankId, 8192);
  EXPECT_EQ(SlidingWindowAsrConfig().asrConfig().sampleRate(), 16000);
}

TEST(SlidingWindowAsrConfigTests, ErrorsCarryTheirFixedMessages) {
  // Each factory builds its message from a fixed prefix plus the given detail or source name.
  EXPECT_STREQ(SlidingWindowAsrError::modelProcessingFailed("x").what(), "Model processing failed: x");
  EXPECT_STREQ(SlidingWindowAsrError::streamAlreadyExists(AudioSource::system).what(),
               "A stream already exists for source: system");
  EXPECT_STREQ(SlidingWindowAsrError::audioBufferProcessingFailed("y").what(), "Audio buffer processing failed: y");
  EXPECT_STREQ(SlidingWindowAsrError::audioConversionFailed("z").what(), "Audio conversion failed: z");
  EXPECT_STREQ(SlidingWindowAsrError::modelsNotLoaded().what(), "ASR models have not been loaded");
  EXPECT_STREQ(SlidingWindowAsrError::bufferOverflow().what(), "Audio buffer overflow occurred");
}

TEST(SlidingWindowAsrConfigTests, AnUpdatesTokensComeFromItsTimingsOnly) {
  // The token ids {1, 2} do not feed tokens(). Only the timings' texts do, in order and with their
  // leading spaces kept.
  SlidingWindowTranscriptionUpdate update{"a", true, 0.9f, {}, {1, 2}, {}};
  EXPECT_TRUE(update.tokens().empty());
  update.tokenTimings = {{" a", 1, 0, 0.08, 0.9f}, {"b", 2, 0.08, 0.16, 0.9f}};
  EXPECT_EQ(update.tokens(), (std::vector<std::string>{" a", "b"}));
}

}  // namespace

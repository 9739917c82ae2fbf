/*
 * Checks the Parakeet ASR value types through tables of input and expected output. ASRConfig
 * clamps its worker count and seam-gap threshold, and reports melChunkContext. Each ASRError
 * carries a user-facing text. buildWordTimings groups token timings into words. ASRResult
 * round-trips through JSON and computes rtfx arithmetically.
 */
#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "TessaroAudio/ASR/Parakeet/AsrConfig.h"
#include "TessaroAudio/ASR/Parakeet/AsrTypes.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace {

using namespace tessaro;

// Worker counts below 1, including 0 and negatives such as -3, are stored as 1; 8 is kept as
// given.
TEST(ASRConfig, ClampsWorkersAndSeamGapAndDerivesMelContext) {
  const std::pair<int64_t, int64_t> workers[] = {{0, 1}, {1, 1}, {-3, 1}, {8, 8}};
  for (auto [given, stored] : workers)
    EXPECT_EQ(ASRConfig(16000, {}, 1024, given).parallelChunkConcurrency(), stored);
  // Gaps below 0.5 s are raised to 0.5, so 0.2 becomes 0.5. NaN also becomes 0.5, and 2.0 is kept.
  const std::pair<double, double> gaps[] = {{0.2, 0.5}, {0.5, 0.5}, {2.0, 2.0}, {std::nan(""), 0.5}};
  for (auto [given, stored] : gaps)
    EXPECT_EQ(ASRConfig(16000, {}, 1024, 4, true, 480000, std::nullopt, false, true, given).seamGapRepairMinGapSeconds(),
              stored);
  // The default config has mel chunk context on; the seventh constructor argument sets it
  // explicitly either way.
  EXPECT_TRUE(ASRConfig().melChunkContext());
  EXPECT_FALSE(ASRConfig(16000, {}, 1024, 4, true, 480000, false).melChunkContext());
  EXPECT_TRUE(ASRConfig(16000, {}, 1024, 4, true, 480000, true).melChunkContext());

  const ASRConfig copy = ASRConfig::defaultConfig();
  EXPECT_EQ(copy.tdtConfig().durationBins, (std::vector<int64_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(copy.tdtConfig().blankId, 8192);
  EXPECT_EQ(copy.streamingThreshold(), 480000);
  // An explicitly emptied durationBins list stays empty instead of being refilled with the default
  // bins 0 to 4.
  TdtConfig empty;
  empty.durationBins.clear();
  EXPECT_TRUE(ASRConfig(16000, empty).tdtConfig().durationBins.empty());
}

TEST(ASRError, DescriptionsAreTheUserFacingTexts) {
  const std::pair<ASRError, std::string> cases[] = {
      {ASRError::processingFailed("M"), "ASR processing failed: M"},
      {ASRError::unsupportedPlatform("M"), "M"},
      {ASRError::streamingConversionFailed("D"), "Streaming audio conversion failed: D"},
      {ASRError::fileAccessFailed("/tmp/a b.wav", "D"), "Failed to access audio file at /tmp/a b.wav: D"},
      {ASRError::encoderInstantiationFailed("M"), "Encoder ANE program failed to instantiate: M"},
      {ASRError::notInitialized(), "AsrManager not initialized. Call initialize() first."},
      {ASRError::invalidAudioData(), "Invalid audio data provided. Must be at least 300ms of 16kHz audio."},
      {ASRError::modelLoadFailed(), "Failed to load Parakeet CoreML models."},
      {ASRError::modelCompilationFailed(), "CoreML model compilation failed after recovery attempts."},
  };
  // what() must equal the whole text, prefix included; unsupportedPlatform adds no prefix to its
  // message.
  for (const auto& [error, text] : cases) EXPECT_EQ(error.what(), text);
}

// Builds a token with id 0 and confidence 1, so only the text and times matter to word grouping.
TokenTiming token(std::string text, double start, double end) { return {std::move(text), 0, start, end, 1.0f}; }

TEST(WordTimings, GroupTokensAtWordMarkers) {
  // A token starting with this marker opens a word the same way a leading space does, as the
  // "markers" and "spaces" cases show with equal results.
  const std::string marker = "\xE2\x96\x81";
  struct Case {
    const char* what;
    std::vector<TokenTiming> tokens;
    std::vector<WordTiming> words;
  };
  // A first token without a boundary still forms a word. "<blank>" and "<pad>" inside a word are
  // dropped without splitting it. Bare markers and whitespace-only tokens give no word, so the
  // next word starts at its own piece's time: 0.2, not 0.
  const Case cases[] = {
      {"empty", {}, {}},
      {"spaces", {token(" hello", 0, 0.4), token(" wor", 0.4, 0.6), token("ld", 0.6, 0.9)},
       {{"hello", 0, 0.4}, {"world", 0.4, 0.9}}},
      {"markers", {token(marker + "hello", 0, 0.4), token(marker + "wor", 0.4, 0.6), token("ld", 0.6, 0.9)},
       {{"hello", 0, 0.4}, {"world", 0.4, 0.9}}},
      {"unmarked first", {token("he", 0, 0.1), token(" llo", 0.1, 0.2)}, {{"he", 0, 0.1}, {"llo", 0.1, 0.2}}},
      {"blank and pad inside a word",
       {token(" wor", 0, 0.2), token("<blank>", 0.2, 0.3), token("<pad>", 0.3, 0.4), token("ld", 0.4, 0.5)},
       {{"world", 0, 0.5}}},
      {"bare marker then piece", {token(marker, 0, 0.1), token("hi", 0.2, 0.3)}, {{"hi", 0.2, 0.3}}},
      {"two bare markers", {token(marker, 0, 0.1), token(marker, 0.1, 0.2), token("x", 0.3, 0.4)}, {{"x", 0.3, 0.4}}},
      {"only spaces", {token("  ", 0, 0.1), token(" a", 0.1, 0.2)}, {{"a", 0.1, 0.2}}},
  };
  for (const auto& c : cases) EXPECT_EQ(buildWordTimings(c.tokens), c.words) << c.what;
}

TEST(ASRResult, SerializesInFieldOrderWithOptionalKeysOnlyWhenPresent) {
  ASRResult plain{"hi", 0.5f, 2.0, 0.25, {}, {}, {}, {}};
  // ordered_json keeps insertion order, so the dump shows field order. Empty optionals produce no
  // key at all.
  nlohmann::ordered_json json = plain;
  EXPECT_EQ(json.dump(), R"({"text":"hi","confidence":0.5,"duration":2.0,"processingTime":0.25})");
  EXPECT_EQ(nlohmann::json::parse(json.dump()).get<ASRResult>(), plain);

  ASRResult full = plain.withRescoring("hey", std::vector<std::string>{"a"}, std::vector<std::string>{});
  full.tokenTimings = std::vector<TokenTiming>{{" hey", 7, 0.0, 0.08, 0.75f}};
  full.performanceMetrics = ASRPerformanceMetrics{0.1, 0.2, 0.3, 0.6, 3.0f, 12.0f, std::nullopt};
  nlohmann::ordered_json fullJson = full;
  const auto decoded = nlohmann::json::parse(fullJson.dump()).get<ASRResult>();
  EXPECT_EQ(decoded, full);
  EXPECT_EQ(decoded.text, "hey");
  EXPECT_EQ(decoded.confidence, 0.5f);

  // Decoding rejects a missing processingTime and a text that is not a string, by throwing a json
  // exception.
  EXPECT_THROW(nlohmann::json::parse(R"({"text":"x","confidence":1,"duration":1})").get<ASRResult>(),
               nlohmann::json::exception);
  EXPECT_THROW(nlohmann::json::parse(R"({"text":1,"confidence":1,"duration":1,"processingTime":1})").get<ASRResult>(),
               nlohmann::json::exception);
}

TEST(ASRResult, RealTimeFactorHasNoGuard) {
  auto result = [](double duration, double processingTime) {
    ASRResult r;
    r.duration = duration;
    r.processingTime = processingTime;
    return r;
  };
  // rtfx is duration over processing time: 10 / 0.5 = 20. Nothing guards the divisor, so 10 / 0
  // gives infinity and 0 / 0 gives NaN.
  EXPECT_FLOAT_EQ(result(10, 0.5).rtfx(), 20.0f);
  EXPECT_EQ(result(10, 0).rtfx(), std::numeric_limits<float>::infinity());
  EXPECT_TRUE(std::isnan(result(0, 0).rtfx()));
}

}  // namespace

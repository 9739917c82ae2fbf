// The environment overrides of context biasing, read through strict parsers,
// and the similarity tiers by vocabulary size.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/ContextBiasingConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

using tessaro::ContextBiasingConstants;

namespace {

// Tests the environment-driven defaults of ContextBiasingConstants, using an in-memory
// MapEnvironment built per case instead of the process environment. Each parser accepts a value
// only when the whole string converts. The pivot needs a signed decimal in int64 range, floats
// must parse fully and be finite, and the rescue flag knows off/no/0/false and on/yes/1 in any
// case. Anything else falls back to the default: pivot 1, exponent 2, similarities 0, rescue on.
// Values are read again on every call, and rescorerConfig picks a minimum similarity by vocabulary
// size.
platform::MapEnvironment with(const std::string& name, const std::string& value) {
  return platform::MapEnvironment(std::map<std::string, std::string>{{name, value}});
}

// These inputs fall back to 1: leading or trailing spaces, a lone sign, a doubled sign, hex, a
// decimal point and trailing letters. The two int64 limits parse exactly, and one past either
// limit falls back instead of wrapping or clamping.
TEST(ContextBiasingConstantsTests, TaperPivotAcceptsOnlyWholeDecimalIntegers) {
  const struct {
    const char* value;
    std::int64_t expected;
  } cases[] = {
      {"3", 3}, {"+3", 3}, {"-2", -2}, {"0", 0},
      {" 3", 1}, {"3 ", 1}, {"3.0", 1}, {"", 1}, {"+", 1}, {"-", 1}, {"+-3", 1}, {"0x3", 1}, {"3a", 1},
      {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {"9223372036854775808", 1}, {"-9223372036854775809", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ContextBiasingConstants::defaultShortTermCbwTaperPivot(with("TESSARO_CBW_TAPER_PIVOT", c.value)),
              c.expected)
        << '"' << c.value << '"';
  }
  EXPECT_EQ(ContextBiasingConstants::defaultShortTermCbwTaperPivot(platform::MapEnvironment()), 1);
}

// Hex floats such as 0x1p1 and a leading dot are accepted. Whitespace on either side, a comma,
// trailing letters and an embedded NUL fall back to 2. The NUL cases give an explicit length so
// the byte stays inside the value, and 1e999 overflows to infinity and is rejected.
TEST(ContextBiasingConstantsTests, FloatsMustBeWholeFiniteConversions) {
  const struct {
    std::string value;
    float expected;
  } cases[] = {
      {"1.5", 1.5f}, {"1e0", 1.0f}, {"+2.25", 2.25f}, {"-0.5", -0.5f}, {"0x1p1", 2.0f}, {".5", 0.5f},
      {"1.5a", 2.0f}, {" 1.5", 2.0f}, {"\t1.5", 2.0f}, {"\v1.5", 2.0f}, {"1.5 ", 2.0f}, {"", 2.0f},
      {"1,5", 2.0f}, {std::string("1\0" "5", 3), 2.0f}, {std::string("\0" "1", 2), 2.0f},
      // A NaN or infinite exponent would switch the taper off unnoticed.
      {"nan", 2.0f}, {"NaN", 2.0f}, {"inf", 2.0f}, {"-Infinity", 2.0f}, {"1e999", 2.0f},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ContextBiasingConstants::defaultShortTermCbwTaperExponent(with("TESSARO_CBW_TAPER_EXP", c.value)),
              c.expected)
        << '"' << c.value << '"';
  }
  // The similarity keys fall back to 0, not 2, so each key has its own default.
  EXPECT_EQ(ContextBiasingConstants::defaultSpotterRescueMinSimilarity(with("TESSARO_SPOTTER_MIN_SIM", "0.7")), 0.7f);
  EXPECT_EQ(ContextBiasingConstants::defaultSpotterRescueMinSimilarity(with("TESSARO_SPOTTER_MIN_SIM", "nan")), 0.0f);
  EXPECT_EQ(ContextBiasingConstants::defaultSpotterRescueMultiWordMinSimilarity(
                with("TESSARO_SPOTTER_MIN_SIM_MULTI", "0.8")),
            0.8f);
  EXPECT_EQ(ContextBiasingConstants::defaultSpotterRescueMultiWordMinSimilarity(
                with("TESSARO_SPOTTER_MIN_SIM_MULTI", "inf")),
            0.0f);
  EXPECT_EQ(ContextBiasingConstants::defaultSpotterRescueMinSimilarity(platform::MapEnvironment()), 0.0f);
}

// Case is ignored but surrounding spaces are not. Any word outside the two sets, including the
// empty string, leaves rescue on.
TEST(ContextBiasingConstantsTests, RescueFlagTakesTheFlagWordsInAnyCase) {
  const struct {
    const char* value;
    bool expected;
  } cases[] = {
      {"OFF", false}, {"No", false}, {"0", false}, {"false", false},
      {"on", true}, {"YES", true}, {"1", true},
      {"maybe", true}, {"", true}, {" off", true}, {"off ", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ContextBiasingConstants::defaultSpotterRescueEnabled(with("TESSARO_SPOTTER_RESCUE", c.value)),
              c.expected)
        << '"' << c.value << '"';
  }
  EXPECT_TRUE(ContextBiasingConstants::defaultSpotterRescueEnabled(platform::MapEnvironment()));
}

// One environment object is changed between calls, so a value cached on the first read would make
// the second pivot read return 1.
TEST(ContextBiasingConstantsTests, EveryAccessReadsTheEnvironmentAgain) {
  platform::MapEnvironment environment;
  EXPECT_EQ(ContextBiasingConstants::defaultShortTermCbwTaperPivot(environment), 1);
  environment.set("TESSARO_CBW_TAPER_PIVOT", "4");
  EXPECT_EQ(ContextBiasingConstants::defaultShortTermCbwTaperPivot(environment), 4);
  environment.set("TESSARO_SPOTTER_RESCUE", "off");
  EXPECT_FALSE(ContextBiasingConstants::defaultSpotterRescueEnabled(environment));
}

// Tiers switch only when the count exceeds 10 or 100, so exactly 10 and 100 stay in the lower
// tier. Negative counts take the lowest tier, and cbw is 4.5 in every tier.
TEST(ContextBiasingConstantsTests, SizeTiersRiseStrictlyAboveTenAndAHundredTerms) {
  const struct {
    std::int64_t terms;
    float minSimilarity;
  } cases[] = {{-5, 0.50f}, {0, 0.50f}, {10, 0.50f}, {11, 0.55f}, {100, 0.55f}, {101, 0.60f}, {5000, 0.60f}};
  for (const auto& c : cases) {
    const auto tier = ContextBiasingConstants::rescorerConfig(c.terms);
    EXPECT_EQ(tier.minSimilarity, c.minSimilarity) << c.terms;
    EXPECT_EQ(tier.cbw, 4.5f) << c.terms;
  }
  // The lowest tier equals minSimilarityFloor, which ties that constant to the tier table.
  EXPECT_EQ(ContextBiasingConstants::rescorerConfig(0).minSimilarity, ContextBiasingConstants::minSimilarityFloor);
}

}  // namespace

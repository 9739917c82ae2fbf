// The rescorer's configuration from the environment and the scaling of the
// context-biasing weight by a term's token count.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/Rescorer/VocabularyRescorerConfig.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tessaro;
using Config = VocabularyRescorerConfig;

// Field order in the expected configs: the pivot is third, the exponent fourth, the two spotter
// minimum similarities fifth and sixth, and the rescue switch last. A value that fails to parse
// leaves only its own field at the default.
TEST(VocabularyRescorerConfigTests, EnvironmentOverridesOnlyWhatParses) {
  const struct {
    std::map<std::string, std::string> variables;
    Config expected;
  } cases[] = {
      {{}, Config{true, 3, 1, 2.0f, 0.0f, 0.0f, true}},
      {{{"TESSARO_SPOTTER_RESCUE", "off"}}, Config{true, 3, 1, 2.0f, 0.0f, 0.0f, false}},
      {{{"TESSARO_SPOTTER_RESCUE", "YES"}}, Config{true, 3, 1, 2.0f, 0.0f, 0.0f, true}},
      {{{"TESSARO_CBW_TAPER_PIVOT", "abc"}}, Config{true, 3, 1, 2.0f, 0.0f, 0.0f, true}},
      {{{"TESSARO_CBW_TAPER_PIVOT", "4"}, {"TESSARO_CBW_TAPER_EXP", "1.5"}},
       Config{true, 3, 4, 1.5f, 0.0f, 0.0f, true}},
      {{{"TESSARO_SPOTTER_MIN_SIM", "0.4"}, {"TESSARO_SPOTTER_MIN_SIM_MULTI", "0.6"}},
       Config{true, 3, 1, 2.0f, 0.4f, 0.6f, true}},
      // Not a number, and a number with trailing text, leave the defaults.
      {{{"TESSARO_SPOTTER_MIN_SIM", "nan"}, {"TESSARO_CBW_TAPER_EXP", "2x"}, {"TESSARO_SPOTTER_RESCUE", "maybe"}},
       Config{true, 3, 1, 2.0f, 0.0f, 0.0f, true}},
  };
  for (const auto& c : cases) {
    // A map environment supplies the variables without touching the process environment.
    const platform::MapEnvironment environment(c.variables);
    EXPECT_EQ(Config::fromEnvironment(environment), c.expected) << testing::PrintToString(c.variables);
  }
}

// The default is read once and kept. A later setenv neither yields a new object nor changes the
// values; the unsetenv keeps the variable out of other tests.
TEST(VocabularyRescorerConfigTests, DefaultIsReadOnceFromTheProcess) {
  const Config& first = Config::defaultConfig();
  ::setenv("TESSARO_CBW_TAPER_PIVOT", "7", 1);
  EXPECT_EQ(&Config::defaultConfig(), &first);
  EXPECT_EQ(Config::defaultConfig(), first);
  ::unsetenv("TESSARO_CBW_TAPER_PIVOT");
}

TEST(VocabularyRescorerConfigTests, AdaptiveWeightTapersShortTermsAndGrowsLongOnes) {
  const Config plain{};
  Config tapered{};
  tapered.shortTermCbwTaperPivot = 4;
  tapered.shortTermCbwTaperExponent = 2.0f;
  Config off{};
  off.useAdaptiveThresholds = false;
  const struct {
    const Config& config;
    std::int64_t tokens;
    float expected;
  } cases[] = {
      {plain, 3, 3.0f},
      {plain, 1, 3.0f},  // pivot 1: no taper
      {plain, 6, 3.9f},
      {plain, 12, 4.8f},
      // A real ratio: 4 tokens over 3 grow the weight.
      {plain, 4, 3.0f * (1.0f + 0.3f * std::log2(4.0f / 3.0f))},
      {tapered, 2, 0.75f},
      {tapered, 0, 0.1875f},  // counted as 1
      {tapered, 3, 1.6875f},
      {tapered, 4, 3.0f * (1.0f + 0.3f * std::log2(4.0f / 3.0f))},
      {off, 0, 3.0f},
      {off, 12, 3.0f},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(c.config.adaptiveCbw(3.0f, c.tokens), c.expected, 1e-5f) << c.tokens << " tokens";
  EXPECT_GT(plain.adaptiveCbw(3.0f, 4), 3.0f);
}

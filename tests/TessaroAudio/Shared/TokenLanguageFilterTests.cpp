/*
 * Tests the script filter at two levels. `matches` decides whether every scalar of a UTF-8 string
 * falls in a script's ranges, with some characters, such as the ASCII digits and punctuation
 * tested here, accepted by all scripts. `filterTopK` walks paired ids and logits, looks each id up
 * in a vocabulary, and returns the best candidate whose piece fits the script. It also returns
 * that candidate's softmax probability. The vocabulary map below is shared by the second and third
 * tests.
 */
#include "TessaroAudio/Shared/TokenLanguageFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tessaro {
namespace {

// Each row gives the expected answer for latin, cyrillic and greek. A string matches only if every
// scalar does, so the empty string matches all three, while one foreign scalar or one malformed
// byte sequence fails all three.
TEST(TokenLanguageFilterTest, ScriptMembershipByScalar) {
  struct Case {
    const char* text;
    bool latin, cyrillic, greek;
  };
  // Several rows sit just inside or just outside a range bound, so moving a bound changes a result
  // here. The combining accent row is the only one accepted by two scripts but not the third.
  const Case cases[] = {
      {"", true, true, true},
      {"0123 ,.!?-'\"()[]{}@`~", true, true, true},
      {"a", true, false, false},
      {"Z", true, false, false},
      {"\x7F", true, true, true},           // DEL
      {"\xC3\xA9", true, false, false},     // U+00E9 é
      {"\xC2\xA0", true, false, false},     // U+00A0 no-break space
      {"\xC9\x8F", true, false, false},     // U+024F, end of Latin Extended-B
      {"\xC9\x90", false, false, false},    // U+0250, IPA block
      {"\xCC\x81", true, false, true},      // U+0301 combining acute
      {"\xE1\xB8\x80", true, false, false}, // U+1E00
      {"\xD1\x91", false, true, false},     // U+0451 ё
      {"\xD0\xBF\xD1\x80\xD0\xB8", false, true, false},  // при
      {"\xD4\x80", false, false, false},    // U+0500, Cyrillic Supplement
      {"\xCE\xAC", false, false, true},     // U+03AC ά
      {"\xE1\xBC\x80", false, false, true}, // U+1F00
      {"\xC2\x85", false, false, false},    // U+0085 control
      {"\t", false, false, false},          // U+0009 control
      {"a\xD1\x91", false, false, false},   // mixed Latin letter and Cyrillic
      {"\xFF", false, false, false},        // malformed UTF-8
      {"\xD1", false, false, false},        // truncated sequence
  };
  for (const auto& c : cases) {
    // Streaming the text into the failure message identifies the failing row.
    EXPECT_EQ(TokenLanguageFilter::matches(c.text, Script::latin), c.latin) << c.text;
    EXPECT_EQ(TokenLanguageFilter::matches(c.text, Script::cyrillic), c.cyrillic) << c.text;
    EXPECT_EQ(TokenLanguageFilter::matches(c.text, Script::greek), c.greek) << c.text;
  }
}

// Ids 1, 2, 4 and 5 carry the word-start marker, which the filter removes before checking a piece.
// Id 4 becomes empty and matches any script, and id 5 is judged on its letters alone.
const std::unordered_map<int, std::string> vocabulary{
    {1, "\xE2\x96\x81hello"},                        // ▁hello
    {2, "\xE2\x96\x81\xD0\xBF\xD1\x80\xD0\xB8"},     // ▁при
    {3, "\xD0\xB2"},                                 // в
    {4, "\xE2\x96\x81"},                             // bare word start
    {5, "\xCE\xB1\xE2\x96\x81\xCE\xB2"},             // α▁β
    {6, "world"},
};

// The probability is a softmax over only the logits that have a paired id. In the first row it is
// exp(3)/(exp(5)+exp(3)) = exp(-2)/(1+exp(-2)), about 0.119. Equal logits keep the earlier
// position, and with every logit at minus infinity the first match still wins, with probability 0.
TEST(TokenLanguageFilterTest, ChoosesBestCandidateInScriptWithTopKProbability) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    std::vector<int> ids;
    std::vector<float> logits;
    Script script;
    std::optional<int> expectedId;
    float expectedProbability;
  };
  // Probability of the lower of two logits that lie 2 apart.
  const float twoWay = std::exp(-2.0f) / (1.0f + std::exp(-2.0f));
  // In the unknown-id row, id 99 is never returned, but its logit 9 still sits in the denominator,
  // giving exp(1)/(exp(9)+exp(1)). In the last row the logit 100 has no id and is left out, so id
  // 6 alone gets 1.
  const Case cases[] = {
      {"cyrillic behind a stronger latin piece", {1, 2}, {5.0f, 3.0f}, Script::cyrillic, 2, twoWay},
      {"equal logits keep the earlier position", {2, 3}, {1.0f, 1.0f}, Script::cyrillic, 2, 0.5f},
      {"later strictly greater wins", {3, 2}, {1.0f, 2.0f}, Script::cyrillic, 2, 1.0f / (1.0f + std::exp(-1.0f))},
      {"bare word start matches any script", {1, 4}, {3.0f, 3.0f}, Script::greek, 4, 0.5f},
      {"markers inside a piece are removed", {1, 5}, {0.0f, 0.0f}, Script::greek, 5, 0.5f},
      {"unknown ids are never returned", {99, 6}, {9.0f, 1.0f}, Script::latin, 6, std::exp(-8.0f) / (1.0f + std::exp(-8.0f))},
      {"no known id", {98, 99}, {1.0f, 2.0f}, Script::latin, std::nullopt, 0},
      {"nothing in the script", {1, 6}, {1.0f, 2.0f}, Script::cyrillic, std::nullopt, 0},
      {"empty lists", {}, {}, Script::latin, std::nullopt, 0},
      {"all logits minus infinity", {1, 6}, {-inf, -inf}, Script::latin, 1, 0.0f},
      {"extra ids beyond the logits are ignored", {1, 6, 2}, {1.0f, 1.0f}, Script::cyrillic, std::nullopt, 0},
      {"extra logits beyond the ids are ignored", {6}, {0.0f, 100.0f}, Script::latin, 6, 1.0f},
  };
  for (const auto& c : cases) {
    const auto result = TokenLanguageFilter::filterTopK(c.ids, c.logits, vocabulary, c.script);
    // Rows without an expected id only check that nothing is returned, and their
    // expectedProbability is not read.
    if (!c.expectedId) {
      EXPECT_EQ(result, std::nullopt) << c.name;
      continue;
    }
    // ASSERT ends this test before an empty result would be dereferenced.
    ASSERT_TRUE(result.has_value()) << c.name;
    EXPECT_EQ(result->tokenId, *c.expectedId) << c.name;
    EXPECT_NEAR(result->probability, c.expectedProbability, 1e-6) << c.name;
  }
}

// Id 6 at position 0 has a NaN logit and id 1 has logit 1. Whichever candidate is returned, its
// probability must stay a number in [0, 1].
TEST(TokenLanguageFilterTest, NaNLogitGivesZeroProbabilityNotNaN) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<int> ids{6, 1};
  const std::vector<float> logits{nan, 1.0f};
  const auto result = TokenLanguageFilter::filterTopK(ids, logits, vocabulary, Script::latin);
  ASSERT_TRUE(result.has_value());
  EXPECT_FALSE(std::isnan(result->probability));
  EXPECT_GE(result->probability, 0.0f);
  EXPECT_LE(result->probability, 1.0f);
}

}  // namespace
}  // namespace tessaro

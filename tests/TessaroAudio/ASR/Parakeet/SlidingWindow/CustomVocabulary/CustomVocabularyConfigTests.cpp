// Decoding and encoding the JSON vocabulary file: required and optional keys,
// null, wrong types, clamping, and the key order written back.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/CustomVocabularyConfig.h"
#include "tests/support/ErrorText.h"

#include <gtest/gtest.h>

using tessaro::CustomVocabularyConfig;
using tolvane::test::errorText;

namespace {

// Tests CustomVocabularyConfig::fromJson, toJson and termToJson. Only terms and each term's text
// are required; other known keys may be absent or null, and unknown keys are ignored. A missing or
// mistyped value fails the whole file with an error that starts "Invalid custom vocabulary: " and
// names the value's path, such as terms[1].weight. Per-term minSimilarity is clamped to 0..1.
// Encoding writes keys in a fixed order, leaves absent ones out, and reads back to an equal
// config.
TEST(CustomVocabularyConfigTests, OptionalKeysMayBeAbsentOrNull) {
  const auto config = CustomVocabularyConfig::fromJson(
      R"({"alpha": null, "terms": [{"text": "Aurora", "weight": null, "aliases": null, "future": 1}], "extra": []})");
  EXPECT_EQ(config.alpha, std::nullopt);
  EXPECT_EQ(config.minTermLength, std::nullopt);
  ASSERT_EQ(config.terms.size(), 1u);
  EXPECT_EQ(config.terms[0].weight(), std::nullopt);
  EXPECT_EQ(config.terms[0].aliases(), std::nullopt);
  EXPECT_TRUE(CustomVocabularyConfig::fromJson(R"({"terms": []})").terms.empty());
}

// Per-term minSimilarity 1.7 clamps to 1 and -0.2 to 0. An empty alias is kept, negative token ids
// are accepted, and the integer weight 2 reads as a float.
TEST(CustomVocabularyConfigTests, EveryKeyIsRead) {
  const auto config = CustomVocabularyConfig::fromJson(
      R"({"alpha": 0.25, "terms": [{"text": "A", "weight": 2, "aliases": ["b", ""], "tokenIds": [1, -2],
          "ctcTokenIds": [3], "minSimilarity": 1.7}, {"text": "C", "minSimilarity": -0.2}],
          "minCtcScore": -9.5, "minSimilarity": 0.6, "minCombinedConfidence": 0.7, "minTermLength": 4})");
  EXPECT_EQ(config.alpha, 0.25f);
  EXPECT_EQ(config.minCtcScore, -9.5f);
  EXPECT_EQ(config.minSimilarity, 0.6f);
  EXPECT_EQ(config.minCombinedConfidence, 0.7f);
  EXPECT_EQ(config.minTermLength, 4);
  ASSERT_EQ(config.terms.size(), 2u);
  EXPECT_EQ(config.terms[0].weight(), 2.0f);
  EXPECT_EQ(config.terms[0].aliases(), (std::vector<std::string>{"b", ""}));
  EXPECT_EQ(config.terms[0].tokenIds(), (std::vector<std::int64_t>{1, -2}));
  EXPECT_EQ(config.terms[0].ctcTokenIds(), (std::vector<std::int64_t>{3}));
  EXPECT_EQ(config.terms[0].minSimilarity(), 1.0f);
  EXPECT_EQ(config.terms[1].minSimilarity(), 0.0f);
}

// A term given as a bare string, a numeric string for weight, a fractional token id and an id
// beyond int64 each fail. A number too large for a float, such as 1e39 for minCtcScore, is an
// error instead of becoming infinity.
TEST(CustomVocabularyConfigTests, MissingOrMistypedKeysFailTheWholeFile) {
  const struct {
    const char* json;
    const char* message;
  } cases[] = {
      {R"({"alpha": 0.5})", "terms is missing"},
      {R"({"terms": null})", "terms is missing"},
      {R"({"terms": {}})", "terms must be an array of term objects"},
      {R"([])", "the file must hold a JSON object"},
      {R"(null)", "the file must hold a JSON object"},
      {R"({"terms": [{"weight": 1}]})", "terms[0].text is missing"},
      {R"({"terms": [{"text": 5}]})", "terms[0].text must be a string"},
      {R"({"terms": ["Aurora"]})", "terms[0] must be an object"},
      {R"({"terms": [{"text": "a"}, {"text": "b", "weight": "2"}]})", "terms[1].weight must be a number"},
      {R"({"terms": [{"text": "a", "aliases": "b"}]})", "terms[0].aliases must be an array of strings"},
      {R"({"terms": [{"text": "a", "aliases": ["b", 1]}]})", "terms[0].aliases[1] must be a string"},
      {R"({"terms": [{"text": "a", "tokenIds": [1.5]}]})", "terms[0].tokenIds[0] must be an integer"},
      {R"({"terms": [{"text": "a", "ctcTokenIds": 1}]})", "terms[0].ctcTokenIds must be an array of integers"},
      {R"({"terms": [{"text": "a", "tokenIds": [18446744073709551615]}]})",
       "terms[0].tokenIds[0] does not fit a 64-bit integer"},
      {R"({"terms": [], "alpha": true})", "alpha must be a number"},
      {R"({"terms": [], "minCtcScore": 1e39})", "minCtcScore does not fit a 32-bit float"},
      {R"({"terms": [], "minTermLength": 3.5})", "minTermLength must be an integer"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(errorText([&] { CustomVocabularyConfig::fromJson(c.json); }),
              std::string("Invalid custom vocabulary: ") + c.message)
        << c.json;
  // Truncated JSON and an invalid UTF-8 byte inside a string both fail with a message starting
  // "not JSON". rfind(..., 0) == 0 checks only that prefix, because the parser's detail follows
  // it.
  EXPECT_EQ(errorText([] { CustomVocabularyConfig::fromJson("{\"terms\": ["); }).rfind("Invalid custom vocabulary: not JSON", 0),
            0u);
  EXPECT_EQ(errorText([] { CustomVocabularyConfig::fromJson("{\"terms\": [{\"text\": \"\xC3\"}]}"); })
                .rfind("Invalid custom vocabulary: not JSON", 0),
            0u);
  // Numbers beyond double range fail inside the JSON library, and its out_of_range message is
  // wrapped after "unreadable".
  for (const char* number : {"1e400", "-1e309"})
    EXPECT_EQ(errorText([&] {
                CustomVocabularyConfig::fromJson(std::string(R"({"terms": [], "alpha": )") + number + "}");
              }).rfind("Invalid custom vocabulary: unreadable ([json.exception.out_of_range.406] number overflow", 0),
              0u)
        << number;
}

// The text uses the encoder's exact key order with no whitespace, so toJson must reproduce it byte
// for byte, including "-12.0".
TEST(CustomVocabularyConfigTests, EncodesInKeyOrderAndReadsBackTheSame) {
  const std::string text =
      R"({"alpha":0.5,"terms":[{"text":"Aurora","weight":2.5,"aliases":["or roar a"],"tokenIds":[1],)"
      R"("ctcTokenIds":[2,3],"minSimilarity":0.7},{"text":"Tessaro"}],"minCtcScore":-12.0,"minSimilarity":0.52,)"
      R"("minCombinedConfidence":0.54,"minTermLength":3})";
  const auto config = CustomVocabularyConfig::fromJson(text);
  EXPECT_EQ(config.toJson(), text);
  EXPECT_EQ(CustomVocabularyConfig::fromJson(config.toJson()), config);
  // A term with only text encodes to that one key; absent optional fields are left out.
  EXPECT_EQ(CustomVocabularyConfig::termToJson(config.terms[1]), R"({"text":"Tessaro"})");
  // A default config writes terms as an empty array and leaves out every optional threshold.
  EXPECT_EQ(CustomVocabularyConfig{}.toJson(), R"({"terms":[]})");
}

}  // namespace

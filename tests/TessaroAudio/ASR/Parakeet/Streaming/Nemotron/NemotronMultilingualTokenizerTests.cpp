// Token ids of the multilingual recognizer to text and language: tags never
// reach the text, the first tag with a piece names the language, the text is
// trimmed before runs of spaces collapse, and angle brackets are stripped by
// user-perceived characters.

#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronMultilingualTokenizer.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

using namespace tessaro;

namespace {

const std::string kMarker = "\u2581";

NemotronMultilingualTokenizer makeTokenizer() {
  nlohmann::json vocab{{"1", kMarker + "hello"}, {"2", kMarker + "world"}, {"3", kMarker + kMarker + "a"},
                       {"4", kMarker},           {"5", "b" + kMarker},    {"6", "<en>"},
                       {"7", "<fr>"},            {"8", "de"},             {"9", "<ja>"},
                       {"10", "\t" + kMarker + "x"}, {"11", "line\n"}};
  // 12 is a tag without a piece; 9 a piece "<ja>" that is not a tag.
  return NemotronMultilingualTokenizer(Tokenizer::fromJson(vocab.dump(), "vocab.json"), {6, 7, 8, 12});
}

TEST(NemotronMultilingualTokenizerTest, DecodesTextAndTheFirstLanguage) {
  const auto tokenizer = makeTokenizer();
  struct Row {
    std::vector<std::int64_t> ids;
    std::string text;
    std::optional<std::string> language;
  };
  const Row rows[] = {
      {{}, "", std::nullopt},
      {{1, 2}, "hello world", std::nullopt},
      {{6, 1, 2}, "hello world", "en"},
      {{1, 7, 2, 6}, "hello world", "fr"},
      {{12, 7, 1}, "hello", "fr"},
      {{3, 4, 5, 4}, "a b", std::nullopt},
      {{8, 1}, "hello", "de"},
      {{9, 1}, "<ja> hello", std::nullopt},
      {{1, 99, 2}, "hello world", std::nullopt},
      {{4, 4, 10}, "x", std::nullopt},
      {{1, 11}, "helloline\n", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.ids));
    EXPECT_EQ(tokenizer.decode(row.ids), (NemotronMultilingualDecoded{row.text, row.language}));
  }
}

TEST(NemotronMultilingualTokenizerTest, FindsTagIdsOnlyAmongTheTags) {
  const auto tokenizer = makeTokenizer();
  EXPECT_EQ(tokenizer.langTagTokenId("en"), 6);
  EXPECT_EQ(tokenizer.langTagTokenId("fr"), 7);
  EXPECT_EQ(tokenizer.langTagTokenId("EN"), std::nullopt);
  // "<ja>" is in the vocabulary, but under an id that is not a tag.
  EXPECT_EQ(tokenizer.langTagTokenId("ja"), std::nullopt);
  EXPECT_EQ(tokenizer.rawToken(3), kMarker + kMarker + "a");
  EXPECT_EQ(tokenizer.rawToken(12), std::nullopt);
}

TEST(NemotronMultilingualTokenizerTest, StripsAngleBracketsByCharacter) {
  const std::pair<std::string, std::string> rows[] = {
      {"<en>", "en"},
      {"<>", ""},
      {"<", "<"},
      {">", ">"},
      {"", ""},
      {"en", "en"},
      {"<en", "<en"},
      {"<zh-Hans>", "zh-Hans"},
      {"<\u00e9>", "\u00e9"},
      // A bracket carrying a combining mark is a different character.
      {"<en>\u0301", "<en>\u0301"},
      {"<\u0301en>", "<\u0301en>"},
  };
  for (const auto& [text, stripped] : rows) EXPECT_EQ(NemotronMultilingualTokenizer::stripAngleBrackets(text), stripped) << text;
}

TEST(NemotronMultilingualTokenizerTest, ReadsItsVocabularyFileOrPassesTheReadersError) {
  tolvane::test::TemporaryFolder folder;
  EXPECT_THROW(NemotronMultilingualTokenizer(folder / "tokenizer.json", {}), std::filesystem::filesystem_error);
  std::ofstream(folder / "tokenizer.json") << R"({"1": "<en>", "2": "\u2581hi"})";
  const NemotronMultilingualTokenizer tokenizer(folder / "tokenizer.json", {1});
  const std::vector<std::int64_t> ids{1, 2};
  EXPECT_EQ(tokenizer.decode(ids), (NemotronMultilingualDecoded{"hi", "en"}));
}

}  // namespace

// The vocabulary tokenizer: decoding rules, which member names become ids,
// and the errors of unreadable, malformed and unusable vocabulary files.

#include "TessaroAudio/ASR/Parakeet/Streaming/Tokenizer.h"

#include "tests/support/ErrorText.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

using namespace tessaro;
using tolvane::test::errorText;

namespace {

const std::string kVocabulary = R"({
  "1": "\u2581Hello", "2": "\u2581world", "3": "lo", "4": "\u2581", "5": ".",
  "6": "a\nb", "7": "\n", "8": "\t\u3000x\u00a0", "9": "\u2581\u2581",
  "-5": "minus", "+12": "plus", "0021": "seven", "1x": "letter", " 13": "space", "": "empty",
  "99999999999999999999": "too big", "-9223372036854775808": "smallest"
})";

Tokenizer vocabulary() { return Tokenizer::fromJson(kVocabulary, "vocab.json"); }

TEST(Tokenizer, DecodesPiecesWithTheWordMarkerAsSpaceTrimmedOfHorizontalSpace) {
  const auto tokenizer = vocabulary();
  const std::pair<std::vector<std::int64_t>, std::string> cases[] = {
      {{}, ""},
      {{1, 2}, "Hello world"},
      {{1, 1000, 3}, "Hellolo"},  // unknown ids leave no trace
      {{4, 4, 9}, ""},
      {{1, 5, 4}, "Hello."},
      {{6}, "a\nb"},
      {{7, 1, 7}, "\n Hello\n"},  // line breaks stay, also at the ends
      {{8}, "x"},                 // tab, ideographic and no-break spaces are trimmed
      {{2, 8, 2}, "world\t\u3000x\u00a0 world"},
      {{-5, 12, 21}, "minusplusseven"},
  };
  for (const auto& [ids, text] : cases) EXPECT_EQ(tokenizer.decode(ids), text) << testing::PrintToString(ids);
}

TEST(Tokenizer, OnlyDecimalNamesBecomeIds) {
  const auto tokenizer = vocabulary();
  EXPECT_EQ(tokenizer.vocab().size(), 17u);
  EXPECT_EQ(tokenizer.vocab().at("1x"), "letter");
  EXPECT_EQ(tokenizer.vocab().at(""), "empty");
  EXPECT_EQ(tokenizer.piece(-5), "minus");
  EXPECT_EQ(tokenizer.piece(12), "plus");
  EXPECT_EQ(tokenizer.rawToken(21), "seven");
  EXPECT_EQ(tokenizer.piece(INT64_MIN), "smallest");
  EXPECT_EQ(tokenizer.piece(13), std::nullopt);
  EXPECT_EQ(tokenizer.piece(0), std::nullopt);
  EXPECT_EQ(tokenizer.rawToken(1000), std::nullopt);
  // "1x", " 13", "" and the 20-digit name have no id.
  EXPECT_EQ(tokenizer.idToToken().size(), 13u);
}

TEST(Tokenizer, ReadsAFileAndNamesItInErrors) {
  tolvane::test::TemporaryFolder folder;
  const auto write = [&](const std::string& name, const std::string& text) {
    std::ofstream(folder / name, std::ios::binary) << text;
    return folder / name;
  };
  EXPECT_EQ(Tokenizer(write("vocab.json", kVocabulary)).decode(std::vector<std::int64_t>{1, 2}), "Hello world");

  const auto missing = folder / "missing.json";
  try {
    Tokenizer tokenizer(missing);
    ADD_FAILURE() << "a missing file was read";
  } catch (const std::filesystem::filesystem_error& error) {
    EXPECT_EQ(error.path1(), missing);
    EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
  }
  EXPECT_THROW(Tokenizer(write("broken.json", "{\"1\": ")), nlohmann::json::parse_error);
  EXPECT_THROW(Tokenizer(write("bad-utf8.json", "{\"1\": \"\xff\"}")), nlohmann::json::parse_error);

  const std::pair<std::string, std::string> unusable[] = {
      {"[\"a\"]", "the document is array"},
      {"\"text\"", "the document is string"},
      {"{\"1\": 5}", "the value of \"1\" is number, not a string"},
      {"{\"1\": \"a\", \"2\": {\"b\": \"c\"}}", "the value of \"2\" is object, not a string"},
      {"{\"1\": null}", "the value of \"1\" is null, not a string"},
  };
  for (const auto& [document, problem] : unusable) {
    const auto file = write("unusable.json", document);
    EXPECT_EQ(errorText([&] { Tokenizer tokenizer(file); }),
              "Vocabulary file " + file.string() + " is not a JSON object of token pieces: " + problem);
  }
}

}  // namespace

/*
 * Tests VoridiRizVocab: building the character-to-id map from vocab.json, rejecting malformed
 * files, and encoding text into framed ids under a length limit. The fixture writes the given JSON
 * text to a temporary vocab.json and returns its path for loading.
 */
#include "TessaroAudio/TTS/VoridiRiz/VoridiRizVocab.h"

#include "TessaroAudio/TTS/VoridiRiz/VoridiRizError.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace tessaro {
namespace {

namespace fs = std::filesystem;

class VoridiRizVocabTest : public testing::Test {
 protected:
  fs::path write(const std::string& text) {
    const fs::path file = folder.path() / "vocab.json";
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }
  tolvane::test::TemporaryFolder folder;
};

TEST_F(VoridiRizVocabTest, OnlyOneCharacterNamesWithWholeThirtyTwoBitIdsAreKept) {
  // Keys must be exactly one character, and values must be JSON integers that fit in int32.
  // Strings, fractions, null, arrays, 2147483648 and -2147483649 are dropped; INT32_MIN is kept.
  const VoridiRizVocab vocab = VoridiRizVocab::load(write(
      R"({"a":1,"ab":2,"":3,"b":"4","c":5.5,"d":null,"e":[1],"f":2147483648,"g":-2147483648,"h":-2147483649,)"
      R"("ㄓ":7,"é":8,"e\u0301":9})"));
  const std::unordered_map<std::string, int32_t> expected{
      {"a", 1}, {"g", INT32_MIN}, {"ㄓ", 7}, {"é", 8}, {"e\xCC\x81", 9}};
  EXPECT_EQ(vocab.map(), expected);
}

TEST_F(VoridiRizVocabTest, LoadingRefusesAMissingFileAndAnythingButAnObject) {
  const fs::path absent = folder.path() / "none.json";
  try {
    VoridiRizVocab::load(absent);
    FAIL();
  } catch (const VoridiRizError& error) {
    EXPECT_EQ(error.kind(), VoridiRizError::Kind::vocabMissing);
  }
  const fs::path array = write("[1, 2]");
  try {
    VoridiRizVocab::load(array);
    FAIL();
  } catch (const VoridiRizError& error) {
    EXPECT_EQ(std::string(error.what()),
              "VoridiRiz vocab.json at " + array.string() + " is malformed: expected top-level JSON object");
  }
  // Malformed JSON is not wrapped: nlohmann's parse_error reaches the caller as is.
  EXPECT_THROW(VoridiRizVocab::load(write("{\"a\": ")), nlohmann::json::parse_error);
  // An empty object is valid and yields an empty map.
  EXPECT_TRUE(VoridiRizVocab::load(write("{}")).map().empty());
}

TEST_F(VoridiRizVocabTest, EncodingFramesKnownCharactersWithZeroAndSkipsTheRest) {
  const VoridiRizVocab vocab({{"a", 43}, {"b", 44}, {"ㄓ", 12}});
  // Even empty input gets its two framing zeros.
  EXPECT_EQ(vocab.encode(""), (std::vector<int32_t>{0, 0}));
  // x has no id and is skipped without an error.
  EXPECT_EQ(vocab.encode("axb"), (std::vector<int32_t>{0, 43, 44, 0}));
  EXPECT_EQ(vocab.encode("ㄓa"), (std::vector<int32_t>{0, 12, 43, 0}));
}

TEST_F(VoridiRizVocabTest, TheLengthLimitCountsCharactersNotBytes) {
  const VoridiRizVocab vocab({{"ㄓ", 12}});
  std::string limit;
  for (int i = 0; i < 510; ++i) limit += "ㄓ";
  // 510 three-byte characters (1530 bytes) fit, encoding to 510 ids plus two zeros.
  EXPECT_EQ(vocab.encode(limit).size(), 512u);
  try {
    // a has no id in this vocab, yet it still counts toward the limit, so length is checked before
    // unknown characters are dropped.
    vocab.encode(limit + "a");
    FAIL();
  } catch (const VoridiRizError& error) {
    EXPECT_EQ(std::string(error.what()), "VoridiRiz phoneme sequence has 511 characters (max 510).");
  }
}

}  // namespace
}  // namespace tessaro

#include "TessaroAudio/TTS/PocketTTS/Tokenizer/SentencePieceTokenizer.h"
#include "tests/TessaroAudio/TTS/PocketTTS/Tokenizer/SentencePieceModelWriter.h"

#include <gtest/gtest.h>

#include "tests/support/TestEnvironment.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace tessaro {
namespace {

const std::string m = "\xE2\x96\x81";  // the space marker

SentencePieceTokenizer tokenizerOf(const std::vector<std::pair<std::string, float>>& pieces) {
  return SentencePieceTokenizer(test::modelBytes(pieces));
}

TEST(SentencePieceTokenizerTest, BuildsTheVocabularyWithLaterDuplicatesWinningAndScalarLengths) {
  const auto tokenizer = tokenizerOf({{"a", -1}, {m + "ab", -2}, {"\xC3\xA9t\xC3\xA9", -3}, {"a", -4}});
  EXPECT_EQ(tokenizer.pieces().size(), 4u);
  EXPECT_EQ(tokenizer.pieceToId().at("a"), 3);
  EXPECT_EQ(tokenizer.maxPieceLength(), 3);  // "▁ab" and "été", counted in scalars, not bytes
  EXPECT_EQ(tokenizer.encode("a"), (std::vector<int>{3}));  // "▁a" is not covered: the fallback keeps the later "a"
}

TEST(SentencePieceTokenizerTest, EncodesByTheHighestScoringSegmentation) {
  const auto tokenizer = tokenizerOf({
      {m, -2.0f},          // 0
      {"a", -1.5f},        // 1
      {"b", -1.5f},        // 2
      {m + "a", -1.0f},    // 3
      {"ab", -2.5f},       // 4
      {m + "ab", -9.0f},   // 5
      {"<s>", -1.0f},      // 6: special entries match their literal text
      {"c", -1.0f},        // 7
      {"\xC3\xA9", -1.0f}, // 8: é
  });
  struct Case {
    const char* text;
    std::vector<int> ids;
  };
  const Case cases[] = {
      {"", {}},
      {" ", {0, 0}},            // two markers
      {"a", {3}},
      {"ab", {3, 2}},           // -2.5 beats "▁"+"ab" (-4.5) and "▁ab" (-9)
      {"a b", {3, 0, 2}},
      {"<s>", {0, 6}},
      {"c\xC3\xA9", {0, 7, 8}},
      {"a\xC3\xA9 c", {3, 8, 0, 7}},
      // An uncovered character fails the whole segmentation: every scalar that is a piece gives its id.
      {"ab d", {0, 1, 2, 0}},
      {"x", {0}},
      {"a\xFF", {0, 1}},        // an ill-formed byte is U+FFFD, which no piece covers
      // Decomposed é (e + U+0301) is not the precomposed piece.
      {"e\xCC\x81", {0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(tokenizer.encode(c.text), c.ids);
  }
}

TEST(SentencePieceTokenizerTest, EqualTotalsKeepTheLongerLastPieceAtEveryPosition) {
  // "▁ab": [▁a][b] and [▁][ab] both total -3; the longer last piece wins.
  // "▁abab": at the end the same tie is met again after a first "▁a"+"b" or "▁"+"ab".
  const auto tokenizer = tokenizerOf({{m + "a", -2.0f}, {"b", -1.0f}, {m, -1.0f}, {"ab", -2.0f}, {"a", -2.0f}});
  EXPECT_EQ(tokenizer.encode("ab"), (std::vector<int>{2, 3}));
  EXPECT_EQ(tokenizer.encode("abab"), (std::vector<int>{2, 3, 3}));
  // Ties without scores at all: every piece scores 0, so the fewest pieces are not preferred; the longest last piece is.
  const auto flat = tokenizerOf({{m, 0}, {"x", 0}, {m + "x", 0}, {"xx", 0}});
  EXPECT_EQ(flat.encode("xxx"), (std::vector<int>{2, 3}));
}

TEST(SentencePieceTokenizerTest, AVocabularyWithoutUsablePiecesEncodesNothing) {
  const SentencePieceTokenizer empty(std::vector<uint8_t>{});
  EXPECT_TRUE(empty.pieces().empty());
  EXPECT_EQ(empty.maxPieceLength(), 0);
  EXPECT_TRUE(empty.encode("hello world").empty());
  EXPECT_TRUE(SentencePieceTokenizer().encode("hello").empty());
  // An entry without a text is the empty text, which never matches.
  const SentencePieceTokenizer textless(test::lengthDelimited(1, test::scoreField(5.0f)));
  EXPECT_EQ(textless.maxPieceLength(), 0);
  EXPECT_TRUE(textless.encode("a").empty());
}

TEST(SentencePieceTokenizerTest, ParseFailuresPassThroughConstruction) {
  try {
    SentencePieceTokenizer tokenizer(test::Bytes{0x0A, 0x05, 0x0A});
    FAIL() << "a truncated model was accepted";
  } catch (const SentencePieceProto::ParseFailure& failure) {
    EXPECT_EQ(failure.error(), SentencePieceProto::ParseError::unexpectedEnd);
  }
}

// Unigram models trained by the reference library at build time (identity
// normalization, no byte fallback, spaces kept as they are), each with texts
// made of the characters it has seen and the ids the library gives them: ours
// must agree.
std::vector<std::pair<std::string, std::vector<int>>> referenceIds(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::vector<std::pair<std::string, std::vector<int>>> lines;
  for (std::string line; std::getline(file, line);) {
    const auto tab = line.find('\t');
    if (tab == std::string::npos) ADD_FAILURE() << "no tab in " << line;
    std::istringstream numbers(line.substr(tab + 1));
    std::vector<int> ids;
    for (int id; numbers >> id;) ids.push_back(id);
    lines.emplace_back(line.substr(0, tab), std::move(ids));
  }
  return lines;
}

TEST(SentencePieceTokenizerTest, AgreesWithTheReferenceLibraryOnTextsItsModelCovers) {
  for (int vocabulary : {90, 150}) {
    SCOPED_TRACE(vocabulary);
    const auto stem = tolvane::test::testDataFolder() / "models" / ("sentencepiece-unigram-" + std::to_string(vocabulary));
    std::ifstream modelFile(stem.string() + ".model", std::ios::binary);
    ASSERT_TRUE(modelFile) << stem << ": built by gen_sentencepiece_reference";
    const std::vector<uint8_t> model{std::istreambuf_iterator<char>(modelFile), std::istreambuf_iterator<char>()};
    const SentencePieceTokenizer ours(model);
    const auto lines = referenceIds(stem.string() + ".ids");
    ASSERT_EQ(lines.size(), 300u);
    for (const auto& [text, expected] : lines) {
      ASSERT_FALSE(expected.empty()) << text;
      ASSERT_EQ(ours.encode(text), expected) << text;
    }
    EXPECT_EQ(ours.pieces().size(), std::size_t(vocabulary));
  }
}

}  // namespace
}  // namespace tessaro

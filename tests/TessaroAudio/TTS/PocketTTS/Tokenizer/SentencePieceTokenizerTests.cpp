#include "TessaroAudio/TTS/PocketTTS/Tokenizer/SentencePieceTokenizer.h"
#include "tests/TessaroAudio/TTS/PocketTTS/Tokenizer/SentencePieceModelWriter.h"

#include <gtest/gtest.h>

#include <sentencepiece_processor.h>
#include <sentencepiece_trainer.h>

#include <random>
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

// A unigram model trained by the reference library, with identity
// normalization, no byte fallback and spaces kept as they are: on texts made
// of the characters it has seen, its ids and ours must agree.
class ReferenceSentences : public sentencepiece::SentenceIterator {
public:
  explicit ReferenceSentences(std::vector<std::string> sentences) : sentences_(std::move(sentences)) {}
  bool done() const override { return index_ >= sentences_.size(); }
  void Next() override { ++index_; }
  const std::string& value() const override { return sentences_[index_]; }
  sentencepiece::util::Status status() const override { return {}; }

private:
  std::vector<std::string> sentences_;
  std::size_t index_ = 0;
};

std::vector<std::string> proseSentences(unsigned seed, int count) {
  static const std::vector<std::string> words = {
      "the", "voice", "reads", "every", "sentence", "slowly", "and", "clearly", "while", "a", "quiet", "room",
      "listens", "to", "its", "warm", "tone", "über", "café", "naïve", "déjà", "vu", "straße", "mañana", "piñata",
      "river", "stone", "bright", "morning", "light", "falls", "on", "old", "wooden", "floors", "north", "winds",
      "carry", "songs", "over", "hills", "dictation", "speech", "model", "tokens", "pieces", "words", "flow"};
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::size_t> pick(0, words.size() - 1);
  std::uniform_int_distribution<int> length(1, 14);
  std::vector<std::string> sentences;
  for (int i = 0; i < count; ++i) {
    std::string sentence;
    for (int w = length(random); w > 0; --w) {
      if (!sentence.empty()) sentence += (random() % 17 == 0) ? "  " : " ";
      std::string word = words[pick(random)];
      if (random() % 5 == 0) word[0] = char(std::toupper(static_cast<unsigned char>(word[0])));
      sentence += word;
    }
    sentence += (random() % 3 == 0) ? "." : ",";
    sentences.push_back(sentence);
  }
  return sentences;
}

TEST(SentencePieceTokenizerTest, AgreesWithTheReferenceLibraryOnTextsItsModelCovers) {
  for (int vocabulary : {90, 150}) {
    SCOPED_TRACE(vocabulary);
    ReferenceSentences corpus(proseSentences(7, 1500));
    std::string model;
    const std::string arguments = "--model_type=unigram --vocab_size=" + std::to_string(vocabulary) +
                                  " --normalization_rule_name=identity --byte_fallback=false"
                                  " --remove_extra_whitespaces=false --add_dummy_prefix=true"
                                  " --character_coverage=1.0 --num_threads=1 --minloglevel=2";
    const auto status = sentencepiece::SentencePieceTrainer::Train(arguments, &corpus, &model);
    ASSERT_TRUE(status.ok()) << status.ToString();
    sentencepiece::SentencePieceProcessor reference;
    ASSERT_TRUE(reference.LoadFromSerializedProto(model).ok());
    const SentencePieceTokenizer ours(std::span(reinterpret_cast<const uint8_t*>(model.data()), model.size()));
    ASSERT_EQ(int(ours.pieces().size()), reference.GetPieceSize());

    for (const auto& text : proseSentences(11, 300)) {
      std::vector<int> expected;
      ASSERT_TRUE(reference.Encode(text, &expected).ok());
      ASSERT_EQ(ours.encode(text), expected) << text;
    }
  }
}

}  // namespace
}  // namespace tessaro

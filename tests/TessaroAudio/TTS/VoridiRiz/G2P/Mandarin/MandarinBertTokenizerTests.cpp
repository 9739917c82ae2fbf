/*
 * Tests MandarinBertTokenizer: loading a vocabulary file where each line's zero-based index is its
 * id, and encoding characters into fixed-length model inputs. The fixture writes every text to a
 * freshly numbered file in a temporary folder, so repeated writes within one test never overwrite
 * each other. refusal returns a LoadError's message, or "loaded" if loading succeeds. Loading
 * requires [PAD], [UNK], [CLS] and [SEP]. Encoding frames the ids with [CLS] and [SEP], pads with
 * [PAD] and records each character's position.
 */
#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinBertTokenizer.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>

namespace tessaro {
namespace {

namespace fs = std::filesystem;

class MandarinBertTokenizerTest : public ::testing::Test {
 protected:
  fs::path write(const std::string& text) {
    // The counter is incremented before use, so the first file is vocab1.txt.
    const fs::path file = folder.path() / ("vocab" + std::to_string(++files) + ".txt");
    // Binary mode writes CR LF endings exactly as given.
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }
  std::string refusal(const std::string& text) {
    try {
      MandarinBertTokenizer::load(write(text));
    } catch (const MandarinBertTokenizer::LoadError& error) {
      return error.what();
    }
    return "loaded";
  }
  tolvane::test::TemporaryFolder folder;
  int files = 0;
};

TEST_F(MandarinBertTokenizerTest, LinesAreIdsWhateverTheirEndings) {
  // LF endings, CR LF endings and a missing final newline must all give the same four ids.
  for (const std::string text : {"[PAD]\n[UNK]\n[CLS]\n[SEP]\n", "[PAD]\r\n[UNK]\r\n[CLS]\r\n[SEP]\r\n",
                                 "[PAD]\n[UNK]\n[CLS]\n[SEP]"}) {
    const auto tokenizer = MandarinBertTokenizer::load(write(text));
    EXPECT_EQ(tokenizer.padId(), 0);
    EXPECT_EQ(tokenizer.unkId(), 1);
    EXPECT_EQ(tokenizer.clsId(), 2);
    EXPECT_EQ(tokenizer.sepId(), 3);
    EXPECT_EQ(tokenizer.vocab().size(), 4u);
  }
  const auto spaced = MandarinBertTokenizer::load(write("[PAD]\n\n[UNK]\n[CLS]\n[SEP]\n a \n\xE7\x9A\x84\n\xE7\x9A\x84\n"));
  EXPECT_EQ(spaced.vocab().at(""), 1) << "an empty line in the middle takes an id";
  EXPECT_EQ(spaced.unkId(), 2);
  EXPECT_EQ(spaced.vocab().at(" a "), 5) << "spaces are part of a token";
  EXPECT_EQ(spaced.vocab().at("\xE7\x9A\x84"), 7) << "a later duplicate wins";
}

TEST_F(MandarinBertTokenizerTest, TheFirstMissingSpecialTokenIsNamed) {
  EXPECT_EQ(refusal("[UNK]\n[CLS]\n[SEP]\n"), "BERT vocab is missing required special token '[PAD]'");
  EXPECT_EQ(refusal(""), "BERT vocab is missing required special token '[CLS]'");
  // Special-token matching is case-sensitive: [unk] does not stand in for [UNK].
  EXPECT_EQ(refusal("[CLS]\n[SEP]\n[PAD]\n[unk]\n"), "BERT vocab is missing required special token '[UNK]'");
  // A file that cannot be opened surfaces as std::system_error, not as LoadError.
  EXPECT_THROW(MandarinBertTokenizer::load(folder.path() / "absent.txt"), std::system_error);
  EXPECT_EQ(std::string(MandarinBertTokenizer::LoadError::emptyVocab("/m/vocab.txt").what()),
            "BERT vocab at /m/vocab.txt is empty");
}

TEST_F(MandarinBertTokenizerTest, EncodingFramesPadsAndCutsToTheFixedLength) {
  // Built straight from a token-to-id map, with no file involved.
  const MandarinBertTokenizer tokenizer(
      {{"[PAD]", 0}, {"[UNK]", 1}, {"[CLS]", 2}, {"[SEP]", 3}, {"a", 10}, {"b", 11}, {"c", 12}, {"\xC3\xA9", 13}});
  using Ids = std::vector<int32_t>;
  // Length 8 holds [CLS], the three ids, [SEP] and three [PAD] zeros. The mask marks the five real
  // slots, and each character's position is its index plus one, after [CLS].
  const auto three = tokenizer.encode({"a", "b", "c"}, 8);
  EXPECT_EQ(three.inputIds, (Ids{2, 10, 11, 12, 3, 0, 0, 0}));
  EXPECT_EQ(three.attentionMask, (Ids{1, 1, 1, 1, 1, 0, 0, 0}));
  EXPECT_EQ(three.tokenTypeIds, Ids(8, 0));
  EXPECT_EQ(three.tokenPositionForChar, (std::vector<int>{1, 2, 3}));
  // With length 4, only two characters fit between [CLS] and [SEP]. The rest are dropped and get
  // no position.
  const auto cut = tokenizer.encode({"a", "b", "c", "a", "b"}, 4);
  EXPECT_EQ(cut.inputIds, (Ids{2, 10, 11, 3}));
  EXPECT_EQ(cut.attentionMask, (Ids{1, 1, 1, 1}));
  EXPECT_EQ(cut.tokenPositionForChar, (std::vector<int>{1, 2}));
  // With no characters the frame is still [CLS] [SEP], followed by padding.
  const auto none = tokenizer.encode({}, 5);
  EXPECT_EQ(none.inputIds, (Ids{2, 3, 0, 0, 0}));
  EXPECT_TRUE(none.tokenPositionForChar.empty());
  // "A" is absent and is not lower-cased, so it gets [UNK] id 1. The second word differs from the
  // id-13 entry only by canonical equivalence, yet still maps to it.
  EXPECT_EQ(tokenizer.encode({"A", "e\xCC\x81"}, 4).inputIds, (Ids{2, 1, 13, 3}))
      << "no lower-casing; canonically equivalent texts are one token";
}

}  // namespace
}  // namespace tessaro

/*
 * Tests MandarinCustomLexicon, which parses a user word list into entries and answers
 * longest-match lookups over character sequences. Each line is a word followed by pinyin syllables
 * with tone digits or @-prefixed bopomofo tokens. lexiconParseError returns the VoridiRizError
 * message and also checks that every failure is of the input-processing kind. Parsing reports line
 * faults (missing tokens, duplicate words) before any token fault, and it checks words in code
 * point order rather than file order. Lexicons merge with the argument's entries winning, and load
 * reads files that must be UTF-8, dropping a leading byte order mark.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <system_error>

#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinCustomLexicon.h"
#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinText.h"
#include "TessaroAudio/TTS/VoridiRiz/VoridiRizError.h"
#include "tests/support/TestEnvironment.h"

namespace tessaro {
namespace {

using Lexicon = MandarinCustomLexicon;
using S = MandarinPinyinNormalizer::Syllable;

std::string lexiconParseError(const std::string& text) {
  try {
    Lexicon::parse(text);
  } catch (const VoridiRizError& error) {
    EXPECT_EQ(error.kind(), VoridiRizError::Kind::inputProcessingFailed);
    return error.what();
  }
  return "no error";
}

// Every lexicon message begins with this text, so the cases below list only the part that follows
// it.
const std::string prefix = "VoridiRiz input processing failed: MandarinCustomLexicon: ";

TEST(MandarinCustomLexiconTest, ParsesSyllableAndBopomofoTokens) {
  // The text mixes a comment, a tab separator, a blank line, padded spaces, a written ü and a
  // capitalized syllable. The ü is stored as v, capitals are lowered, and ma5 keeps tone 5.
  const Lexicon lexicon = Lexicon::parse("# fixes\n银行 yin2 hang2\n嗯\t@ㄣ4\n\n  绿 lü4  \n中 Zhong1 ma5\n");
  EXPECT_EQ(lexicon.entries().at("银行"), (std::vector<Lexicon::Token>{S{"yin", 2}, S{"hang", 2}}));
  EXPECT_EQ(lexicon.entries().at("嗯"), (std::vector<Lexicon::Token>{Lexicon::Bopomofo{"ㄣ4"}}));
  EXPECT_EQ(lexicon.entries().at("绿"), (std::vector<Lexicon::Token>{S{"lv", 4}}));
  EXPECT_EQ(lexicon.entries().at("中"), (std::vector<Lexicon::Token>{S{"zhong", 1}, S{"ma", 5}}));
  // The count is in characters, not bytes: 银行 is two characters but six UTF-8 bytes.
  EXPECT_EQ(lexicon.maxKeyCharCount(), 2u);
  // A bopomofo token is kept as the text after @; it is not parsed into a syllable.
  EXPECT_EQ(Lexicon::parse("中 @ㄓ中1").entries().at("中"), (std::vector<Lexicon::Token>{Lexicon::Bopomofo{"ㄓ中1"}}));
}

TEST(MandarinCustomLexiconTest, CommentOnlyFileIsEmpty) {
  // Blank, tab-only, CR LF and indented-comment lines all count as empty, so the result equals the
  // empty lexicon.
  const Lexicon lexicon = Lexicon::parse("\n# one\n   # two\r\n\t\n");
  EXPECT_EQ(lexicon, Lexicon::empty());
  EXPECT_TRUE(lexicon.isEmpty());
  EXPECT_EQ(lexicon.longestMatch(MandarinText::characters("中文"), 0), std::nullopt);
}

TEST(MandarinCustomLexiconTest, TokenFaults) {
  const struct {
    const char* file;
    std::string detail;
  } cases[] = {
      {"重庆 chong2 qing4 # city", "'重庆' has invalid pinyin token '#' (expected base+tone-digit, e.g. 'zi4')"},
      {"妈 ma0", "'妈' has invalid pinyin token 'ma0' (expected base+tone-digit, e.g. 'zi4')"},
      {"妈 ma6", "'妈' has invalid pinyin token 'ma6' (expected base+tone-digit, e.g. 'zi4')"},
      {"妈 ma", "'妈' has invalid pinyin token 'ma' (expected base+tone-digit, e.g. 'zi4')"},
      {"妈 4", "'妈' has invalid pinyin token '4' (expected base+tone-digit, e.g. 'zi4')"},
      {"嗯 ng2", "'嗯' token 'ng2' parsed but MandarinBopomofoMap can't encode it"},
      {"妈 @ㄇㄚˇ", "'妈' bopomofo token contains char 'ˇ' that is not in the v1.1-zh vocab"},
      {"妈 @", "'妈' has a bare '@' token"},
      {"中\n文 wen2", "line 1 has no tokens: '中'"},
      {"# c\n中文\n", "line 2 has no tokens: '中文'"},
  };
  // A # after tokens is not a comment and fails as a pinyin token. Tone 0, tone 6, a missing tone
  // and a missing base fail alike. ng2 parses but has no bopomofo form, ˇ is outside the vocab,
  // and a bare @ is named. A word alone on its line is reported with a one-based line number that
  // also counts comment lines.
  for (const auto& c : cases) EXPECT_EQ(lexiconParseError(c.file), prefix + c.detail) << c.file;
}

TEST(MandarinCustomLexiconTest, LineFaultsComeBeforeTokenFaults) {
  EXPECT_EQ(lexiconParseError("行 xing2\n\n中 zhong1\n\n\n\n行 hang2\n"), prefix + "duplicate word '行' on line 7");
  // A bad token on line 1 and a duplicate word on line 9: the duplicate is reported.
  EXPECT_EQ(lexiconParseError("甲 bad\n乙 yi3\n\n\n\n\n\n\n乙 yi2\n"), prefix + "duplicate word '乙' on line 9");
  // With CR LF line ends the line numbers are the same.
  EXPECT_EQ(lexiconParseError("行 xing2\r\n\r\n中 zhong1\r\n\r\n\r\n\r\n行 hang2\r\n"),
            prefix + "duplicate word '行' on line 7");
  // CR LF text parses to the same lexicon as LF text.
  EXPECT_EQ(Lexicon::parse("银行 yin2 hang2\r\n嗯 @ㄣ4\r\n"), Lexicon::parse("银行 yin2 hang2\n嗯 @ㄣ4\n"));
}

TEST(MandarinCustomLexiconTest, WordsAreValidatedInCodePointOrder) {
  // 乙 (U+4E59) sorts before 甲 (U+7532), whatever the file order.
  EXPECT_EQ(lexiconParseError("甲 bad1x\n乙 ng2\n"),
            prefix + "'乙' token 'ng2' parsed but MandarinBopomofoMap can't encode it");
  // In both orders the report is about 乙, even though 甲's token is also invalid.
  EXPECT_EQ(lexiconParseError("乙 ng2\n甲 bad1x\n"),
            prefix + "'乙' token 'ng2' parsed but MandarinBopomofoMap can't encode it");
}

TEST(MandarinCustomLexiconTest, TokenTextMapFaults) {
  // fromTokenTexts skips text parsing but rejects an empty word, an empty token list and an empty
  // token.
  const auto error = [](const std::map<std::string, std::vector<std::string>>& entries) -> std::string {
    try {
      Lexicon::fromTokenTexts(entries);
    } catch (const VoridiRizError& e) {
      return e.what();
    }
    return "no error";
  };
  EXPECT_EQ(error({{"", {"a1"}}}), prefix + "empty word");
  EXPECT_EQ(error({{"中", {}}}), prefix + "'中' has no tokens");
  EXPECT_EQ(error({{"中", {"zhong1", ""}}}), prefix + "'中' has an empty token");
}

TEST(MandarinCustomLexiconTest, LongestMatch) {
  // At index 0 the three-character key beats 重庆. No key starts at index 1, and index 4 lies past
  // the four characters and gives nullopt instead of failing.
  const Lexicon lexicon = Lexicon::parse("重庆 chong2 qing4\n重庆市 chong2 qing4 shi4\n");
  const auto characters = MandarinText::characters("重庆市长");
  const auto match = lexicon.longestMatch(characters, 0);
  ASSERT_TRUE(match);
  EXPECT_EQ(match->length, 3u);
  EXPECT_EQ(match->tokens.size(), 3u);
  EXPECT_EQ(lexicon.longestMatch(characters, 1), std::nullopt);
  EXPECT_EQ(lexicon.longestMatch(characters, 4), std::nullopt);
  // With only two characters present, the three-character key cannot fit, so 重庆 matches.
  EXPECT_EQ(lexicon.longestMatch(MandarinText::characters("重庆"), 0)->length, 2u);
}

TEST(MandarinCustomLexiconTest, MergedLetsTheOtherWin) {
  const Lexicon first = Lexicon::parse("行 xing2\n中国人 zhong1 guo2 ren2\n");
  const Lexicon second = Lexicon::parse("行 hang2\n银 yin2\n");
  // merged returns a new lexicon: second's 行 replaces first's, the union has three words, and the
  // key length is recomputed to 3 from 中国人. first is left unchanged.
  const Lexicon merged = first.merged(second);
  EXPECT_EQ(merged.entries().at("行"), (std::vector<Lexicon::Token>{S{"hang", 2}}));
  EXPECT_EQ(merged.entries().size(), 3u);
  EXPECT_EQ(merged.maxKeyCharCount(), 3u);
  EXPECT_EQ(second.merged(first).entries().at("行"), (std::vector<Lexicon::Token>{S{"xing", 2}}));
  EXPECT_EQ(first.entries().at("行"), (std::vector<Lexicon::Token>{S{"xing", 2}}));
}

TEST(MandarinCustomLexiconTest, LoadChecksTheFile) {
  const tolvane::test::TemporaryFolder folder;
  // A missing file throws std::system_error, while undecodable bytes throw the lexicon error
  // naming the path.
  EXPECT_THROW(Lexicon::load(folder / "missing.txt"), std::system_error);
  std::ofstream(folder / "bad.txt", std::ios::binary) << "\xFF\xFE 1";
  try {
    Lexicon::load(folder / "bad.txt");
    FAIL();
  } catch (const VoridiRizError& error) {
    EXPECT_EQ(error.what(), prefix + "file is not valid UTF-8 at " + (folder / "bad.txt").string());
  }
  // Written in text mode; a single LF-terminated line gives one entry.
  std::ofstream(folder / "good.txt") << "行 hang2\n";
  EXPECT_EQ(Lexicon::load(folder / "good.txt").entries().size(), 1u);
}

TEST(MandarinCustomLexiconTest, LoadDropsAByteOrderMark) {
  const tolvane::test::TemporaryFolder folder;
  for (const char* text : {"行 hang2\n", "# readings\n行 hang2\n"}) {
    // The UTF-8 byte order mark must be stripped even when a comment line follows it, so the
    // result equals parsing the bare text.
    std::ofstream(folder / "marked.txt", std::ios::binary) << "\xEF\xBB\xBF" << text;
    EXPECT_EQ(Lexicon::load(folder / "marked.txt"), Lexicon::parse(text)) << text;
  }
}

}  // namespace
}  // namespace tessaro

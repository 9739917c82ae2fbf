/*
 * Tests MandarinG2P, which turns Chinese text into a string of bopomofo tokens. It normalizes
 * punctuation and white space, then segments the characters into literal runs, punctuation,
 * custom-lexicon syllables and dictionary pinyin. It may ask a polyphone chooser about characters
 * with several readings, applies tone sandhi within stretches that punctuation, literals or
 * separate choices break, and encodes each syllable through MandarinBopomofoMap. smallDict
 * supplies a few single readings and phrases. ScriptedChooser stands in for the polyphone model,
 * returning canned answers or throwing while recording each request. plain builds a converter with
 * neither an HMM nor a chooser.
 */
#include <gtest/gtest.h>

#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinG2P.h"
#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinText.h"
#include "TessaroAudio/TTS/VoridiRiz/VoridiRizError.h"

namespace tessaro {
namespace {

using Syllable = MandarinPinyinNormalizer::Syllable;

std::shared_ptr<const MandarinPinyinDict> smallDict() {
  // 好, 中, 了 and 行 have two readings each, which makes them polyphones, and 空 has none.
  MandarinPinyinDict::Singles singles{
      {U'你', {"nǐ"}},
      {U'好', {"hǎo", "hào"}},
      {U'世', {"shì"}},
      {U'界', {"jiè"}},
      {U'中', {"zhōng", "zhòng"}},
      {U'国', {"guó"}},
      {U'人', {"rén"}},
      {U'我', {"wǒ"}},
      {U'是', {"shì"}},
      {U'一', {"yī"}},
      {U'个', {"gè"}},
      {U'不', {"bù"}},
      {U'对', {"duì"}},
      {U'了', {"le", "liǎo"}},
      {U'花', {"huā"}},
      {U'儿', {"ér"}},
      {U'行', {"xíng", "háng"}},
      {U'银', {"yín"}},
      {U'很', {"hěn"}},
      {U'美', {"měi"}},
      {U'三', {"sān"}},
      {U'点', {"diǎn"}},
      {U'五', {"wǔ"}},
      {U'元', {"yuán"}},
      {U'十', {"shí"}},
      {U'嗯', {"ńg"}},
      {U'空', {}},
  };
  // 中国人民 spans four characters, and 民 has no single entry, so only the phrase can read it.
  MandarinPinyinDict::Phrases phrases{
      {"你好", {"nǐ", "hǎo"}},
      {"世界", {"shì", "jiè"}},
      {"中国", {"zhōng", "guó"}},
      {"银行", {"yín", "háng"}},
      {"中国人民", {"zhōng", "guó", "rén", "mín"}},
  };
  return std::make_shared<const MandarinPinyinDict>(std::move(phrases), std::move(singles));
}

// Answers from a fixed map, or throws; records what it was asked.
class ScriptedChooser : public MandarinPolyphoneDisambiguator {
 public:
  explicit ScriptedChooser(std::map<int, std::string> answers, bool fails = false)
      : answers_(std::move(answers)), fails_(fails) {}

  // The request is stored before the possible throw, so a test can inspect it even after a
  // failure.
  std::map<int, std::string> disambiguate(const std::vector<std::string>& characters,
                                          const std::vector<int>& targets) override {
    askedCharacters = characters;
    askedTargets = targets;
    ++calls;
    if (fails_) throw std::runtime_error("scripted failure");
    return answers_;
  }

  std::vector<std::string> askedCharacters;
  std::vector<int> askedTargets;
  int calls = 0;

 private:
  std::map<int, std::string> answers_;
  bool fails_;
};

MandarinG2P plain() { return MandarinG2P(smallDict(), nullptr, nullptr); }

std::string phonemizeError(const MandarinG2P& g2p, const std::string& text) {
  try {
    g2p.phonemize(text);
  } catch (const VoridiRizError& error) {
    return error.what();
  }
  return "no error";
}

TEST(MandarinG2PTest, TextBecomesBopomofo) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"你好", "ㄋㄧ2ㄏㄠ3"},
      {"你好。", "ㄋㄧ2ㄏㄠ3."},
      {"我，好", "我3,ㄏㄠ3"},  // the comma splits the stretch: no sandhi across it
      {"我 好", "我3 ㄏㄠ3"},
      {"我好美", "我2ㄏㄠ2ㄇㄟ3"},
      {"abc你好", "abcㄋㄧ2ㄏㄠ3"},
      {"你好abc世界", "ㄋㄧ2ㄏㄠ3abcㄕ十4ㄐㄝ4"},
      {"😀", "😀"},
      {"你😀好", "ㄋㄧ3😀ㄏㄠ3"},
      {"花儿", "ㄏ穵ㄦ1"},
      {"一个", "ㄧ2ㄍㄜ4"},
      {"不对", "ㄅㄨ2ㄉ为4"},
      {"3个", "ㄙㄢ1ㄍㄜ4"},
      {"¥5", "ㄨ3元2"},
      {"中国人民", "ㄓ中1ㄍ我2ㄖㄣ2ㄇ阴2"},
      {"「你好」", "“ㄋㄧ2ㄏㄠ3”"},
      {"嗯，你好", ",ㄋㄧ2ㄏㄠ3"},  // an unspellable syllable is dropped
      {"空", "空"},                 // an empty reading list stays literal
  };
  // Sandhi cases: 我 before 好 turns to tone 2, three thirds become 2 2 3, and 一 and 不 before tone 4
  // take tone 2. The emoji in 你😀好 breaks the stretch, so 你 keeps tone 3. Digits and ¥ are read as
  // words, 儿 after 花 becomes erhua, corner brackets become curly quotes, and Latin text and emoji
  // pass through unchanged.
  const MandarinG2P g2p = plain();
  for (const auto& c : cases) EXPECT_EQ(g2p.phonemize(c.in), c.out) << c.in;
}

TEST(MandarinG2PTest, EmptyInputAndNothingToSayFail) {
  const MandarinG2P g2p = plain();
  EXPECT_EQ(phonemizeError(g2p, " \n\t "), "VoridiRiz input processing failed: (empty input)");
  // 嗯's only reading cannot be encoded and is dropped, which leaves nothing to say, and that is an
  // error.
  EXPECT_EQ(phonemizeError(g2p, "嗯"),
            "VoridiRiz input processing failed: Mandarin G2P produced no phonemes for input '嗯'");
}

TEST(MandarinG2PTest, SegmentsFollowTheOrderOfPrecedence) {
  // The custom 银行 wins over the dictionary phrase with the same key and comes out as parsed
  // syllables.
  MandarinG2P g2p(smallDict(), MandarinCustomLexicon::parse("银行 yin2 hang2\n"));
  // Latin letters group into literal runs, which the semicolon splits as punctuation. Han
  // characters outside any phrase become one-character pinyin segments.
  const auto result = g2p.segment(MandarinText::characters("ab;cd我银行好人"));
  const std::vector<MandarinG2P::Segment> expected{
      MandarinG2P::Literal{"ab"},
      MandarinG2P::Punctuation{";"},
      MandarinG2P::Literal{"cd"},
      MandarinG2P::Pinyin{{"wǒ"}, 1},
      MandarinG2P::Syllables{{Syllable{"yin", 2}, Syllable{"hang", 2}}},
      MandarinG2P::Pinyin{{"hǎo"}, 1},
      MandarinG2P::Pinyin{{"rén"}, 1},
  };
  EXPECT_EQ(result.segments, expected);
  EXPECT_EQ(result.targets, (std::vector<MandarinG2P::PolyphoneTarget>{{5, 8}}));
}

TEST(MandarinG2PTest, ChosenReadingsStandAsTheirOwnStretch) {
  // Keys are character indices (1 is 好, 4 is 行), and values are bopomofo readings with tone marks.
  auto chooser = std::make_shared<ScriptedChooser>(std::map<int, std::string>{{1, "ㄏㄠˇ"}, {4, "ㄒㄧㄥˊ"}});
  const MandarinG2P g2p(smallDict(), nullptr, chooser);
  // 好 keeps its third tone and so do its neighbours: each is a stretch of its own.
  EXPECT_EQ(g2p.phonemize("我好美，行"), "我3ㄏㄠ3ㄇㄟ3,ㄒㄧㄥ2");
  // Only the polyphones are targets, and the model sees the full-width comma already normalized.
  EXPECT_EQ(chooser->askedTargets, (std::vector<int>{1, 4}));
  EXPECT_EQ(chooser->askedCharacters, (std::vector<std::string>{"我", "好", "美", ",", "行"}));

  // Without polyphones the model is not asked.
  chooser->calls = 0;
  EXPECT_EQ(g2p.phonemize("你好"), "ㄋㄧ2ㄏㄠ3");
  EXPECT_EQ(chooser->calls, 0);
}

TEST(MandarinG2PTest, AFailingChooserGivesTheDictionaryReadings) {
  // fails makes every call throw, and the output must then equal a converter with no chooser.
  auto chooser = std::make_shared<ScriptedChooser>(std::map<int, std::string>{}, true);
  const MandarinG2P g2p(smallDict(), nullptr, chooser);
  for (const char* text : {"我好美", "中了行", "好人"}) {
    EXPECT_EQ(g2p.phonemize(text), plain().phonemize(text)) << text;
  }
  // Each text contains a polyphone, so the chooser is asked once per text.
  EXPECT_EQ(chooser->calls, 3);
}

TEST(MandarinG2PTest, CustomWordsInBopomofoPassVerbatim) {
  MandarinG2P g2p = plain();
  // A bopomofo entry is emitted verbatim and takes no part in sandhi, so 我 and 美 keep tone 3.
  g2p.setCustomLexicon(MandarinCustomLexicon::parse("好 @ㄏㄠ4\n"));
  EXPECT_EQ(g2p.phonemize("我好美"), "我3ㄏㄠ4ㄇㄟ3");
  // The same reading written as pinyin joins sandhi with its neighbours, giving 2 2 3.
  g2p.setCustomLexicon(MandarinCustomLexicon::parse("好 hao3\n"));
  EXPECT_EQ(g2p.phonemize("我好美"), "我2ㄏㄠ2ㄇㄟ3");
  // An entry's token count need not match its key's character count: two characters yield three
  // syllables here. The bopomofo middle token leaves hao3 at tone 3, while 我 still changes.
  g2p.setCustomLexicon(MandarinCustomLexicon::parse("好美 hao3 @ㄇㄟ3 hen3\n"));
  EXPECT_EQ(g2p.phonemize("我好美"), "我2ㄏㄠ3ㄇㄟ3ㄏㄣ3");
}

TEST(MandarinG2PTest, TheHmmSplitsRunsAndEveryCharacterIsReadWithoutIt) {
  // The test needs only that segmenting with this HMM gives the same per-character segments, and
  // the same output, as segmenting without one.
  const std::vector<std::vector<double>> trans(4, std::vector<double>(4, 0.0));
  auto hmm = std::make_shared<const MandarinJiebaHmm>(MandarinJiebaHmmTables({0, 0, 0, 0}, trans, {}));
  const MandarinG2P withHmm(smallDict(), hmm, nullptr);
  const auto characters = MandarinText::characters("好人我");
  const auto result = withHmm.segment(characters);
  const std::vector<MandarinG2P::Segment> expected{MandarinG2P::Pinyin{{"hǎo"}, 1}, MandarinG2P::Pinyin{{"rén"}, 1},
                                                   MandarinG2P::Pinyin{{"wǒ"}, 1}};
  EXPECT_EQ(result.segments, expected);
  EXPECT_EQ(plain().segment(characters).segments, expected);
  EXPECT_EQ(withHmm.phonemize("好人我"), plain().phonemize("好人我"));
}

TEST(MandarinG2PTest, NormalizeTextFoldsPunctuationAndWhiteSpace) {
  // The full-width comma becomes ASCII, newlines and white-space runs fold to one space, and the
  // ends are trimmed. The ideographic space on its own trims to empty.
  EXPECT_EQ(MandarinG2P::normalizeText("  你好，\n世界  "), "你好, 世界");
  EXPECT_EQ(MandarinG2P::normalizeText("「甲」『乙』、。！？；：（）／"), "“甲”“乙”,.!?;:()/");
  EXPECT_EQ(MandarinG2P::normalizeText("a \t\r\n b"), "a b");
  EXPECT_EQ(MandarinG2P::normalizeText("\u3000"), "");
}

TEST(MandarinG2PTest, LooksLikeHanzi) {
  // Any Han character anywhere counts, including 〇 and a supplementary-plane ideograph. Kana,
  // Latin and empty text do not.
  EXPECT_TRUE(MandarinG2P::looksLikeHanzi("中"));
  EXPECT_TRUE(MandarinG2P::looksLikeHanzi("〇"));
  EXPECT_TRUE(MandarinG2P::looksLikeHanzi("abc中"));
  EXPECT_TRUE(MandarinG2P::looksLikeHanzi("\U00020000"));
  EXPECT_FALSE(MandarinG2P::looksLikeHanzi("かな"));
  EXPECT_FALSE(MandarinG2P::looksLikeHanzi("Latin"));
  EXPECT_FALSE(MandarinG2P::looksLikeHanzi(""));
}

}  // namespace
}  // namespace tessaro

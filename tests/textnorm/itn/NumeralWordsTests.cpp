#include "textnorm/src/itn/NumeralWords.h"

#include "textnorm/src/itn/ja/Passes.h"
#include "textnorm/src/itn/zh/Passes.h"
#include "textnorm/src/unicode/Utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using textnorm::itn::NumeralWords;
using textnorm::itn::Spans;

bool isDigitNumeral(char32_t c) { return c == U'一' || c == U'二' || c == U'三' || c == U'十'; }

// Stands for a route's passes: every numeral it sees becomes "#".
std::string markNumerals(std::string_view text) {
  std::u32string s = textnorm::unicode::toCodePoints(text);
  for (char32_t& c : s) {
    if (isDigitNumeral(c)) c = U'#';
  }
  return textnorm::unicode::toUtf8(s);
}

Spans firstTwo(std::u32string_view text) { return text.size() >= 2 ? Spans{{0, 2}} : Spans{}; }

const NumeralWords& fixture() {
  static const NumeralWords words("统一\n一起\n同一\n", isDigitNumeral);
  return words;
}

}  // namespace

TEST(ItnNumeralWords, HidesOnlyARunThatAListedWordHoldsWhole) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"统一", "统一"},
      {"全国统一考试", "全国统一考试"},
      {"我们一起去", "我们一起去"},
      // The run 十一 is more than the 一 of 一起: it is a number.
      {"十一起", "##起"},
      {"同一个", "同一个"},
      {"一个", "#个"},
      {"三", "#"},
      {"统", "统"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(fixture().keepWords(in, markNumerals), out) << in;
}

TEST(ItnNumeralWords, HidesTheSpansARouteKeeps) {
  EXPECT_EQ(fixture().keepWords("三二一", markNumerals, firstTwo), "三二#");
  EXPECT_EQ(fixture().keepWords("统一三", markNumerals, firstTwo), "统一#");
}

// A counter or unit that reaches past the word's end makes the run a number:
// the text says 三 公斤, not 三公 斤.
TEST(ItnNumeralWords, LetsACounterBeyondTheWordWin) {
  const NumeralWords words("三公\n一般\n", isDigitNumeral, "公斤\n般若\n");
  EXPECT_EQ(words.keepWords("三公斤", markNumerals), "#公斤");
  EXPECT_EQ(words.keepWords("三公", markNumerals), "三公");
  EXPECT_EQ(words.keepWords("一般", markNumerals), "一般");
  EXPECT_EQ(words.keepWords("一般若", markNumerals), "#般若");
}

// Characters of the plane the hidden numerals move to come through
// unchanged: such a text is given to the passes as it is.
TEST(ItnNumeralWords, LeavesPrivateUseCharactersAsTheyAre) {
  const std::string privateUse = textnorm::unicode::toUtf8(std::u32string{0x100000 + U'一', 0x10FFFD});
  EXPECT_EQ(fixture().keepWords("统一" + privateUse + "三", markNumerals), "统#" + privateUse + "#");
}

// The word lists derived from the dictionaries hold the common words that
// carry a numeral, those that begin with one included, and no plain number,
// counted number, date or ordinal.
TEST(ItnNumeralWords, ChineseListHoldsOrdinaryWordsOnly) {
  const NumeralWords words(textnorm::itn::kChineseNumeralWords, textnorm::itn::zh::cardinal::isNumeral);
  for (std::u32string_view word :
       {U"统一", U"一般", U"同一", U"唯一", U"一起", U"一些", U"一样", U"一切", U"之一", U"一定", U"一直",
        U"一致", U"一旦", U"一边", U"一再", U"一律", U"一半", U"单一", U"百姓", U"十足", U"两岸", U"千克",
        U"一会儿", U"一方面", U"七上八下", U"独一无二", U"乱七八糟", U"三亚", U"专一", U"一向",
        U"十全十美", U"一石二鸟", U"三心二意", U"一点", U"一点儿", U"一下", U"十分", U"千万", U"万一"}) {
    EXPECT_TRUE(words.contains(word)) << textnorm::unicode::toUtf8(word);
  }
  for (std::u32string_view word : {U"一个", U"三个", U"两个", U"一次", U"一天", U"三天", U"第一", U"十月",
                                     U"一月", U"两点", U"三点", U"三分", U"三年", U"一百", U"十一", U"一千"}) {
    EXPECT_FALSE(words.contains(word)) << textnorm::unicode::toUtf8(word);
  }
}

TEST(ItnNumeralWords, JapaneseListHoldsOrdinaryWordsOnly) {
  const NumeralWords words(textnorm::itn::kJapaneseNumeralWords, textnorm::itn::ja::cardinal::isNumeral);
  for (std::u32string_view word : {U"一緒", U"一般", U"同一", U"統一", U"唯一", U"一応", U"一体", U"一切",
                                     U"一気", U"一瞬", U"一旦", U"一致", U"一斉", U"一見", U"一環", U"七夕",
                                     U"一生", U"一つ", U"一石二鳥", U"一期一会",
                                     U"一人暮らし", U"九州", U"千葉", U"五十嵐", U"十分", U"一時",
                                     U"十字路", U"千万", U"万一", U"一番", U"一部"}) {
    EXPECT_TRUE(words.contains(word)) << textnorm::unicode::toUtf8(word);
  }
  for (std::u32string_view word :
       {U"一人", U"三人", U"一本", U"二番", U"一日", U"三時", U"五分", U"第一", U"一月", U"一万", U"十一"}) {
    EXPECT_FALSE(words.contains(word)) << textnorm::unicode::toUtf8(word);
  }
}

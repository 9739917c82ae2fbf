// Everyday Japanese sentences with words on both sides of their numbers,
// read by both routes: a colon is a clock time only before two-digit
// minutes, else a score or a ratio (対); a point is a decimal or, between
// three or more counts, a version; a comma groups thousands; signs are read
// as their words; full-width digits read as ASCII ones.

#include "tests/textnorm/lib/BothLanguageRoutes.h"

// Named: the tests of this folder are compiled as one unit.
namespace japanese_sentences {

using both_language_routes::expectReadings;
using both_language_routes::SentenceCase;

TEST(JapaneseSentences, AColonIsAClockTimeOnlyBeforeTwoDigitMinutes) {
  const SentenceCase cases[] = {
      {"試合は3:2で勝った。", "試合は san tai ni で勝った。", "試合は三対二で勝った。"},
      {"16:9の画面を買った。", "juu roku tai kyuu の画面を買った。", "十六対九の画面を買った。"},
      {"比率は4:3です。", "比率は yon tai san です。", "比率は四対三です。"},
      {"試合は3:0で終わった。", "試合は san tai zero で終わった。", "試合は三対零で終わった。"},
      {"3:2:1の割合で混ぜる。", "san tai ni tai ichi の割合で混ぜる。", "三対二対一の割合で混ぜる。"},
      {"会議は8:30に始まる。", "会議は hachi ji san juppun に始まる。", "会議は八時三十分に始まる。"},
      {"午後3:45から会議です。", "午後 san ji yon juu go fun から会議です。", "午後三時四十五分から会議です。"},
      {"20:00に放送される。", "ni juu ji に放送される。", "二十時に放送される。"},
      {"2:30pmに会う。", "gogo ni ji san juppun に会う。", "午後二時三十分に会う。"},
  };
  expectReadings("ja", cases);
}

TEST(JapaneseSentences, APointIsADecimalOrAVersionAndACommaGroupsThousands) {
  const SentenceCase cases[] = {
      {"バージョン1.2.3をリリースした。", "バージョン ichi ten ni ten san をリリースした。",
       "バージョン一点二点三をリリースした。"},
      {"円周率は3.14です。", "円周率は san ten ichi yon です。", "円周率は三点一四です。"},
      {"彼は98.5点を取った。", "彼は kyuu juu hachi ten go 点を取った。", "彼は九十八点五点を取った。"},
      {"人口は1,234,567人です。", "人口は hyaku ni juu san man yon sen go hyaku roku juu nana 人です。",
       "人口は百二十三万四千五百六十七人です。"},
      {"Python 3.10 を使う。", "Python san ten ichi zero を使う。", "Python 三点一〇 を使う。"},
      {"IPは192.168.1.1です。", "IPは hyaku kyuu juu ni ten hyaku roku juu hachi ten ichi ten ichi です。",
       "IPは百九十二点百六十八点一点一です。"},
  };
  expectReadings("ja", cases);
}

TEST(JapaneseSentences, MoneyPercentAndUnitSignsAreReadAsTheirWords) {
  const SentenceCase cases[] = {
      {"費用は¥1,200でした。", "費用は sen ni hyaku en でした。", "費用は千二百円でした。"},
      {"値段は$5.99です。", "値段は go doru kyuu juu kyuu sento です。", "値段は五点九九ドルです。"},
      {"株価が2.5%上がった。", "株価が ni ten go paasento 上がった。", "株価が二点五パーセント上がった。"},
      {"42.195kmを走った。", "yon juu ni ten ichi kyuu go kiromeetoru を走った。", "四十二点一九五キロメートルを走った。"},
      {"気温は-5°Cまで下がった。", "気温は mainasu go do まで下がった。", "気温はマイナス五度まで下がった。"},
      {"このパソコンは16GBのメモリがある。", "このパソコンは juu roku gigabaito のメモリがある。",
       "このパソコンは十六ギガバイトのメモリがある。"},
  };
  expectReadings("ja", cases);
}

// A slash is read as a fraction by the grammars; the code route, which has
// no fraction reader, keeps the digits as written.
TEST(JapaneseSentences, DatesYearsOrdinalsAndFractionsByTheirMarks) {
  const SentenceCase cases[] = {
      {"締め切りは2024/12/31です。", "締め切りは ni sen ni juu yon nen juu ni gatsu san juu ichi nichi です。",
       "締め切りは二千二十四年十二月三十一日です。"},
      {"2024年5月3日に行きます。", "ni sen ni juu yon nen go gatsu mikka に行きます。", "二千二十四年五月三日に行きます。"},
      {"第3章を読んだ。", "dai san 章を読んだ。", "第三章を読んだ。"},
      {"1990年に生まれた。", "sen kyuu hyaku kyuu juu 年に生まれた。", "千九百九十年に生まれた。"},
      {"1/3の人が賛成した。", "1/3の人が賛成した。", "三分の一の人が賛成した。"},
      {"123/456の値を求める。", "123/456の値を求める。", "四百五十六分の百二十三の値を求める。"},
      {"評価は8.5/10です。", "評価は8.5/10です。", "評価は十分の八点五です。"},
  };
  expectReadings("ja", cases);
}

TEST(JapaneseSentences, FullWidthDigitsReadAsAsciiOnes) {
  const SentenceCase cases[] = {
      {"箱が３個あります。", "箱が san 個あります。", "箱が三個あります。"},
      {"２．５％増えた。", "ni ten go paasento 増えた。", "二点五パーセント増えた。"},
      {"３：２で勝った。", "san tai ni で勝った。", "三対二で勝った。"},
      {"午後８：３０に着く。", "午後 hachi ji san juppun に着く。", "午後八時三十分に着く。"},
  };
  expectReadings("ja", cases);
}

// An address is read where it stands; the words around it stay words.
TEST(JapaneseSentences, AnAddressIsOneWrittenWord) {
  const SentenceCase cases[] = {
      {"詳しくはinfo@example.jpまで。", "詳しくは i n f o atto e x a m p l e dotto j p まで。", "詳しくはinfo@example.jpまで。"},
  };
  expectReadings("ja", cases);
}

// A telephone number is read digit by digit only where its groups show one;
// other digits between dashes stay counts.
TEST(JapaneseSentences, ATelephoneNumberNeedsItsShape) {
  const SentenceCase cases[] = {
      {"電話は090-1234-5678です。", "電話は zero kyuu zero, ichi ni san yon, go roku nana hachi です。",
       "電話は〇九〇一二三四五六七八です。"},
      {"5-10人が参加した。", "5-10人が参加した。", "五-十人が参加した。"},
  };
  expectReadings("ja", cases);
}

// A number right before the sentence's closing mark is read as anywhere
// else, and the mark stays.
TEST(JapaneseSentences, ANumberBeforeTheClosingMarkIsRead) {
  const SentenceCase cases[] = {
      {"結果は3:2。", "結果は san tai ni。", "結果は三対二。"},
      {"値は1.5。", "値は ichi ten go。", "値は一点五。"},
  };
  expectReadings("ja", cases);
}

}  // namespace japanese_sentences

// The Japanese grammars through the grammar route: the example, tokens
// joined without spaces, texts with nothing to speak, and the round trip of
// generated sentences through the Japanese inverse normalizer.

#include "tests/textnorm/grammars/GrammarRouteChecks.h"
#include "textnorm/src/fst/LanguageGrammars.h"
#include "textnorm/src/lib/LanguageItn.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace textnorm::fst {
namespace {

const checks::Vocabulary kJapanese{
    {"cardinal", "date", "decimal", "fraction", "ordinal", "time"},
    {"day", "denominator", "era", "fractional_part", "hours", "integer", "integer_part", "minutes", "month",
     "morphosyntactic_features", "name", "negative", "numerator", "seconds", "suffix", "weekday", "year"},
    false};

TEST(JapaneseGrammarRoute, SpeaksKanjiNumeralsJoinedWithoutSpaces) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"3時に来ます", "三時に来ます"},
      {"2024年5月3日に10:30から会議です。", "二千二十四年五月三日に十時三十分から会議です。"},
      {"第3回は1.5倍の2/3です。", "第三回は一点五倍の三分の二です。"},
      {"人口は12,345,678人です。", "人口は千二百三十四万五千六百七十八人です。"},
      {"1,000円と10000円", "千円と一万円"},
      {"気温は-5度。", "気温はマイナス五度。"},
      {"「3」と 4 と", "「三」と 四 と"},
      {"12345678901234567890と5", "12345678901234567890と五"},
  };
  for (const auto& [written, spoken] : cases) EXPECT_EQ(ja::normalize(written), spoken) << written;
}

TEST(JapaneseGrammarRoute, SpeaksDatesWithTheirEraDayOfTheWeekAndNumericForms) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"2024年5月3日(金)に", "二千二十四年五月三日金曜日に"},
      {"5月3日（金）と4日(土)", "五月三日金曜日と四日土曜日"},
      {"令和6年5月1日", "令和六年五月一日"},
      {"平成31年4月30日（火）", "平成三十一年四月三十日火曜日"},
      {"昭和64年1月", "昭和六十四年一月"},
      {"令和6年です", "令和六年です"},
      {"2026/12/13", "二千二十六年十二月十三日"},
      {"2024-05-03(金)", "二千二十四年五月三日金曜日"},
      {"2024.5.3の", "二千二十四年五月三日の"},
      {"12/13(日)", "十二月十三日日曜日"},
      {"1980年代と80年代と1980s", "千九百八十年代と八十年代と千九百八十年代"},
      {"3番目と第3", "三番目と第三"},
      // Not dates: a fraction, a month beyond twelve, a day of the week
      // after no date.
      {"2/3", "三分の二"},
      {"(月)に", "(月)に"},
  };
  for (const auto& [written, spoken] : cases) EXPECT_EQ(ja::normalize(written), spoken) << written;
}

// What the classifier reads as a date: an era only with a year the era had,
// numbers year first only from 32, a month and day in numbers only before
// a day of the week.
TEST(JapaneseGrammarRoute, ReadsADateOnlyWhereItCanBeOne) {
  auto classes = [](const std::string& written) {
    const std::optional<std::string> tagged = engine::apply(ja::CLASSIFY.get(), written);
    return tagged ? *tagged : std::string();
  };
  for (const char* date : {"令和6年", "平成31年1月7日", "100/1/1", "12/13(金)"}) {
    EXPECT_NE(classes(date).find("date"), std::string::npos) << date << ": " << classes(date);
  }
  for (const char* other : {"平成32年", "大正16年", "24/3/5", "2024/13/5", "12/13", "2024/5-3"}) {
    EXPECT_EQ(classes(other).find("date"), std::string::npos) << other << ": " << classes(other);
  }
}

TEST(JapaneseGrammarRoute, FullWidthDigitsAndMarksReadAsAsciiOnes) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"３時に来ます", "三時に来ます"},
      {"２０２４年５月３日（金）の１０：３０", "二千二十四年五月三日金曜日の十時三十分"},
      {"１，０００円と－５度と１．５倍", "千円とマイナス五度と一点五倍"},
      {"２／３と２０２６／１２／１３", "三分の二と二千二十六年十二月十三日"},
      // Mixed with ASCII digits in one number, still one number.
      {"1２3人", "百二十三人"},
  };
  for (const auto& [written, spoken] : cases) EXPECT_EQ(ja::normalize(written), spoken) << written;
  // Full-width digits no class reads stay as they are.
  for (const char* input : {"１２３４５６７８９０１２３４５６７８９０", "：．／"}) {
    EXPECT_EQ(engine::apply(ja::CLASSIFY.get(), input), std::nullopt) << input;
    EXPECT_EQ(ja::normalize(input), input);
  }
}

// Bytes outside UTF-8 do not keep the rest of a text from being spoken (the
// driver reads them as U+FFFD).
TEST(JapaneseGrammarRoute, SpeaksAroundBytesOutsideUtf8) {
  EXPECT_EQ(ja::normalize("3時\xFF"), "三時\uFFFD");
  EXPECT_EQ(ja::normalize("\x80" "3時"), "\uFFFD三時");
  EXPECT_EQ(ja::normalize("\xE3" "が3時"), "\uFFFDが三時");
}

TEST(JapaneseGrammarRoute, ATextWithNothingToSpeakComesBackByteForByte) {
  for (const char* input : {"何もありません。", "", "  こんにちは \t", "12345678901234567890", "\"引用\""}) {
    EXPECT_EQ(engine::apply(ja::CLASSIFY.get(), input), std::nullopt) << input;
    EXPECT_EQ(ja::normalize(input), input);
  }
}

// Sentences holding expressions of every class, from random values; minutes
// from ten on (the inverse normalizer writes 五分 as 5分).
std::vector<std::string> generatedSentences() {
  std::mt19937_64 random(55);
  auto between = [&](std::uint64_t low, std::uint64_t high) {
    return std::uniform_int_distribution<std::uint64_t>(low, high)(random);
  };
  auto number = [&] {
    const std::uint64_t limits[] = {99, 99999, 999999999, 9999999999999999};
    return std::to_string(between(0, limits[between(0, 3)]));
  };
  std::vector<std::string> sentences;
  for (int i = 0; i < 150; ++i) {
    sentences.push_back("ここに" + number() + "人と" + number() + "匹がいます。");
    sentences.push_back(std::to_string(between(1, 2199)) + "年" + std::to_string(between(1, 12)) + "月" +
                        std::to_string(between(1, 31)) + "日の" + std::to_string(between(0, 23)) + ":" +
                        std::to_string(between(10, 59)) + "に会いましょう。");
    sentences.push_back("第" + std::to_string(between(1, 9999)) + "回は" + number() + "." +
                        std::to_string(between(1, 999)) + "倍です。");
    sentences.push_back("その" + std::to_string(between(1, 99)) + "/" + std::to_string(between(2, 100)) + "を食べた。");
    const char* weekdays[] = {"(月)", "(火)", "(水)", "（木）", "（金）", "(土)", "(日)"};
    const char* eras[] = {"昭和", "平成", "令和"};
    sentences.push_back(std::string(eras[between(0, 2)]) + std::to_string(between(1, 31)) + "年" + std::to_string(between(1, 12)) +
                        "月" + std::to_string(between(1, 28)) + "日" + weekdays[between(0, 6)] + "と" +
                        std::to_string(between(32, 2199)) + "/" + std::to_string(between(1, 12)) + "/" +
                        std::to_string(between(1, 31)) + "と" + std::to_string(between(1, 12)) + "/" +
                        std::to_string(between(1, 31)) + weekdays[between(0, 6)] + "です。");
    sentences.push_back(std::to_string(between(1, 219) * 10) + "年代の" + std::to_string(between(1, 999)) + "番目と" +
                        std::to_string(between(100, 219) * 10) + "s");
  }
  return sentences;
}

TEST(JapaneseGrammarRoute, GeneratedSentencesComeBackWithTheirDigits) {
  for (const std::string& written : generatedSentences()) {
    const std::string spoken = ja::normalize(written);
    const std::string back = lib::normalize_with_lang(spoken, "ja");
    EXPECT_EQ(checks::digitsOf(back), checks::digitsOf(written)) << written << " -> " << spoken << " -> " << back;
  }
}

// Marks that no class reads stay as written, in full width; spoken texts
// are compared with their marks in ASCII.
TEST(JapaneseGrammarRoute, GeneratedSentencesInFullWidthDigitsAreSpokenAsInAscii) {
  for (const std::string& written : generatedSentences()) {
    const std::string wide = checks::withDigitsFrom(written, U'\uFF10', true);
    EXPECT_EQ(checks::withAsciiMarks(ja::normalize(wide)), checks::withAsciiMarks(ja::normalize(written))) << wide;
  }
}

TEST(JapaneseGrammarRoute, TokensUseOnlyJapaneseClassesAndFieldsAndNeverPreserveOrder) {
  for (const std::string& written : generatedSentences()) {
    checks::expectWellFormed(ja::CLASSIFY, ja::VERBALIZE, written, kJapanese);
  }
}

}  // namespace
}  // namespace textnorm::fst

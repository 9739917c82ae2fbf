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

TEST(JapaneseGrammarRoute, TokensUseOnlyJapaneseClassesAndFieldsAndNeverPreserveOrder) {
  for (const std::string& written : generatedSentences()) {
    checks::expectWellFormed(ja::CLASSIFY, ja::VERBALIZE, written, kJapanese);
  }
}

}  // namespace
}  // namespace textnorm::fst

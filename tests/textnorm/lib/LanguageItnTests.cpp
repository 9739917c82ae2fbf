#include "textnorm/src/custom_rules/CustomRules.h"
#include "textnorm/src/lib/EnglishItn.h"
#include "textnorm/src/lib/LanguageItn.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace textnorm::lib;

namespace {

// The custom-rule list is process-wide: every test starts from an empty one.
class LanguageItn : public ::testing::Test {
 protected:
  void SetUp() override { textnorm::custom_rules::clear_rules(); }
  void TearDown() override { textnorm::custom_rules::clear_rules(); }
};

using Pair = std::pair<std::string, std::string>;

// One spoken German expression per class and what the German chain writes.
const std::vector<Pair>& germanExpressions() {
  static const std::vector<Pair> expressions{
      {"zum beispiel", "z.B."},
      {"Fragezeichen", "?"},
      {"halb drei", "02:30 Uhr"},
      {"drei uhr zehn", "03:10 Uhr"},
      {"erster januar zweitausendvierundzwanzig", "1. Jan. 2024"},
      {"zweitausendvierundzwanzig", "2024"},
      {"fünf euro fünfzig", "€5,50"},
      {"fünf kilometer", "5 km"},
      {"max at beispiel punkt de", "max@beispiel.de"},
      {"einundzwanzigste", "21."},
      {"drei viertel", "3/4"},
      {"drei komma eins vier", "3,14"},
      {"eine million", "1 million"},
      {"dreihundertvierundzwanzig", "324"},
      {"drei", "drei"},
      {"null drei null eins zwei drei vier", "030-1234"},
      {"  Guten Morgen  ", "Guten Morgen"},
      {"fünf euro hundertfünfzig cent", "fünf euro hundertfünfzig cent"},
      {"fünfundzwanzig uhr", "fünfundzwanzig uhr"},
  };
  return expressions;
}

// One spoken Spanish expression per class and what the Spanish chain writes.
const std::vector<Pair>& spanishExpressions() {
  static const std::vector<Pair> expressions{
      {"por ejemplo", "p.ej."},
      {"punto y coma", ";"},
      {"las tres y cuarto", "las 3:15"},
      {"cinco de mayo de dos mil veinte", "5 de mayo de 2020"},
      {"cinco euros con cincuenta céntimos", "€5,50"},
      {"dos kilómetros", "2 km"},
      {"ana arroba correo punto es", "ana@correo.es"},
      {"vigésimo primero", "21.\u00BA"},
      {"tres cuartos", "3/4"},
      {"tres coma catorce", "3,14"},
      {"dos millones", "2 millones"},
      {"trescientos cuarenta y cinco", "345"},
      {"cinco", "cinco"},
      {"seis cinco cuatro tres dos uno cero", "654-3210"},
      {"  Buenos días  ", "Buenos días"},
      {"ciento cinco centavos", "ciento cinco centavos"},
      {"las treinta y cuarto", "las treinta y cuarto"},
  };
  return expressions;
}

// One spoken French expression per class and what the French chain writes.
const std::vector<Pair>& frenchExpressions() {
  static const std::vector<Pair> expressions{
      {"madame", "M\u1D50\u1D49"},
      {"point virgule", ";"},
      {"bé a esse", "BAS"},
      {"quatorze heures trente", "14 h 30"},
      {"premier mai", "1\u1D49\u02B3 mai"},
      {"trois euros cinquante", "3,50 €"},
      {"cinquante kilomètres par heure", "50 km/h"},
      {"jean arobase exemple point fr", "jean@exemple.fr"},
      {"trois cinquièmes", "3/5"},
      {"vingt et unième", "21\u1D49"},
      {"deux millions", "2 millions"},
      {"trois virgule quatorze", "3,14"},
      {"deux mille vingt-quatre", "2024"},
      {"zéro six douze trente-quatre cinquante-six soixante-dix-huit", "06 12 34 56 78"},
      {"deux", "deux"},
      {"  Bonjour Marie  ", "Bonjour Marie"},
      {"trois heures moins soixante", "trois heures moins soixante"},
      {"trois euros et cent cinquante centimes", "trois euros et cent cinquante centimes"},
  };
  return expressions;
}

// Hindi texts through the eleven passes.
const std::vector<Pair>& hindiTexts() {
  static const std::vector<Pair> texts{
      {" पाँच जनवरी दो हज़ार चौबीस ", "५ जनवरी, २०२४"},
      {"डॉक्टर साहब ने पचास रुपये लिए", "डॉ. साहब ने ₹५० लिए"},
      {"साढ़े तीन सौ ग्राम", "३५० g"},
      {"तीन बजकर पंद्रह मिनट", "३:१५"},
      {"नौ आठ सात छह", "९८७६"},
      {"तीन बजकर सत्तर मिनट", "३ बजकर ७० मिनट"},
  };
  return texts;
}

}  // namespace

TEST_F(LanguageItn, FrenchChainWritesEachClass) {
  for (const auto& [spoken, written] : frenchExpressions()) {
    EXPECT_EQ(normalize_with_lang(spoken, "fr"), written) << spoken;
  }
  EXPECT_EQ(normalize_with_lang("vingt-deux.", "fr"), "22 .");
  textnorm::custom_rules::add_rule("trois euros cinquante", "trois Euros");
  EXPECT_EQ(try_fr_taggers("trois euros cinquante"), "trois Euros");
}

// After the chain, a number word of 10 or more before one other word is
// written in digits; the other word keeps its case.
TEST_F(LanguageItn, FrenchReadsACountedWordLast) {
  EXPECT_EQ(normalize_with_lang("vingt-deux pommes", "fr"), "22 pommes");
  EXPECT_EQ(normalize_with_lang("Vingt Pommes", "fr"), "20 Pommes");
  EXPECT_EQ(normalize_with_lang("dix pommes.", "fr"), "10 pommes.");
  EXPECT_EQ(normalize_with_lang("cinq pommes", "fr"), "cinq pommes");
  EXPECT_EQ(normalize_with_lang("vingt-deux pommes vertes", "fr"), "vingt-deux pommes vertes");
  EXPECT_EQ(normalize_with_lang("bonjour pommes", "fr"), "bonjour pommes");
}

TEST_F(LanguageItn, HindiRunsItsPassesOnDecomposedText) {
  for (const auto& [spoken, written] : hindiTexts()) {
    EXPECT_EQ(normalize_with_lang(spoken, "hi"), written) << spoken;
  }
  // "हज़ार" and "साढ़े" with their precomposed letters.
  EXPECT_EQ(normalize_with_lang("दो ह\u095Bार", "hi"), "२०००");
  EXPECT_EQ(normalize_with_lang("सा\u095Dे तीन सौ ग्राम", "hi"), "३५० g");
  EXPECT_EQ(normalize_with_lang("नमस्ते", "hi"), "नमस्ते");
  EXPECT_EQ(normalize_with_lang("   ", "hi"), "");
  EXPECT_EQ(normalize_with_lang("पचास रुपये", "HI"), normalize_inner("पचास रुपये", false));
}

// Japanese runs its six passes on the trimmed text: fractions, decimals,
// dates, times and ordinals first, then every numeral run that reads is
// written in digits, wherever it stands.
TEST_F(LanguageItn, JapaneseRunsItsPassesOnTheTrimmedText) {
  EXPECT_EQ(normalize_with_lang("五月三日の十時に三分の二を第二会場へ", "ja"), "5月3日の10時に2/3を第2会場へ");
  EXPECT_EQ(normalize_with_lang("マイナス一点五度", "ja"), "-1.5度");
  EXPECT_EQ(normalize_with_lang(" 三千五百円です。 ", "ja"), "3,500円です。");
  EXPECT_EQ(normalize_with_lang("一緒に三人", "ja"), "一緒に3人");
  EXPECT_EQ(normalize_with_lang("二〇二四", "ja"), "二〇二四");
  EXPECT_EQ(normalize_with_lang("こんにちは", "ja"), "こんにちは");
  EXPECT_EQ(normalize_lang_ja("十万"), "100,000");
  EXPECT_EQ(normalize_with_lang("three", "JA"), normalize_inner("three", false));
}

// Chinese runs its eight passes on the trimmed text: abbreviations, money,
// fractions, times, decimals, dates and ordinals, then every numeral run
// that reads, wherever it stands.
TEST_F(LanguageItn, ChineseRunsItsPassesOnTheTrimmedText) {
  EXPECT_EQ(normalize_with_lang("二〇二四年十二月三十一日下午三点十五分", "zh"), "2024年12月31日下午03:15");
  EXPECT_EQ(normalize_with_lang(" 我花了三点五元买了三分之二个蛋糕。 ", "zh"), "我花了¥3.5买了2/3个蛋糕。");
  EXPECT_EQ(normalize_with_lang("第三章有一千二百五十个字", "zh"), "第3章有1,250个字");
  EXPECT_EQ(normalize_with_lang("脱氧核糖核酸检测花了三百美元", "zh"), "DNA检测花了US$300");
  EXPECT_EQ(normalize_with_lang("统一", "zh"), "统一");
  EXPECT_EQ(normalize_with_lang("你好", "zh"), "你好");
  EXPECT_EQ(normalize_lang_zh("十万"), "10万");
  EXPECT_EQ(normalize_with_lang("three", "ZH"), normalize_inner("three", false));
}

TEST_F(LanguageItn, SpanishChainWritesEachClass) {
  for (const auto& [spoken, written] : spanishExpressions()) {
    EXPECT_EQ(normalize_with_lang(spoken, "es"), written) << spoken;
  }
  EXPECT_EQ(normalize_with_lang("cinco euros.", "es"), "€5 .");
  textnorm::custom_rules::add_rule("cinco euros", "cinco Euros");
  EXPECT_EQ(try_es_taggers("cinco euros"), "cinco Euros");
}

TEST_F(LanguageItn, GermanChainWritesEachClass) {
  for (const auto& [spoken, written] : germanExpressions()) {
    EXPECT_EQ(normalize_with_lang(spoken, "de"), written) << spoken;
  }
}

TEST_F(LanguageItn, RetriesWithTheTrailingMarkSetAside) {
  EXPECT_EQ(normalize_with_lang("fünf euro.", "de"), "€5 .");
  EXPECT_EQ(normalize_with_lang("halb drei?!", "de"), "halb drei?!");
  EXPECT_EQ(normalize_with_lang("zwölf…", "de"), "12 \u2026");
  EXPECT_EQ(normalize_with_lang(".", "de"), ".");
  EXPECT_EQ(normalize_with_lang("Hallo.", "de"), "Hallo.");
  EXPECT_EQ(strip_trailing_punctuation(" zwölf ? "), (std::pair<std::string_view, std::string_view>{"zwölf", "?"}));
  EXPECT_EQ(strip_trailing_punctuation("?"), std::nullopt);
  EXPECT_EQ(strip_trailing_punctuation("zwölf"), std::nullopt);
}

TEST_F(LanguageItn, CustomRulesComeFirst) {
  textnorm::custom_rules::add_rule("fünf euro", "fünf Euro");
  EXPECT_EQ(normalize_with_lang("fünf euro", "de"), "fünf Euro");
  EXPECT_EQ(try_de_taggers("fünf euro"), "fünf Euro");
}

TEST_F(LanguageItn, OtherCodesAreEnglish) {
  for (std::string_view code : {"en", "EN", "De", "deu", "", "pt"}) {
    EXPECT_EQ(normalize_with_lang(" twenty one ", code), normalize_inner("twenty one", false)) << code;
    EXPECT_EQ(normalize_with_lang("zweitausendvierundzwanzig", code), "zweitausendvierundzwanzig") << code;
  }
}

// Eight threads race to the German, Spanish and French tables' first build
// (each test runs in a process of its own) and read every expression and
// Hindi text at once; each gets what one thread alone gets.
TEST_F(LanguageItn, ThreadsFromAColdStartReadAlike) {
  std::vector<std::pair<std::string, std::string_view>> inputs;
  for (const auto& [spoken, _] : germanExpressions()) inputs.emplace_back(spoken, "de");
  for (const auto& [spoken, _] : spanishExpressions()) inputs.emplace_back(spoken, "es");
  for (const auto& [spoken, _] : frenchExpressions()) inputs.emplace_back(spoken, "fr");
  for (const auto& [spoken, _] : hindiTexts()) inputs.emplace_back(spoken, "hi");
  std::vector<std::vector<std::string>> results(8);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < results.size(); ++t) {
    threads.emplace_back([&, t] {
      // Half the threads start at the other end, so the languages' first calls race.
      for (std::size_t k = 0; k < inputs.size(); ++k) {
        const auto& [spoken, code] = inputs[t % 2 == 0 ? k : inputs.size() - 1 - k];
        results[t].push_back(normalize_with_lang(spoken, code));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::vector<std::string> alone;
  for (const auto& [spoken, code] : inputs) alone.push_back(normalize_with_lang(spoken, code));
  for (std::size_t t = 0; t < results.size(); ++t) {
    ASSERT_EQ(results[t].size(), inputs.size());
    for (std::size_t k = 0; k < inputs.size(); ++k) {
      EXPECT_EQ(results[t][k], alone[t % 2 == 0 ? k : inputs.size() - 1 - k]) << inputs[k].first;
    }
  }
}

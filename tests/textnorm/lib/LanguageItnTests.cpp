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

}  // namespace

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

// Eight threads race to the German and Spanish tables' first build (each
// test runs in a process of its own) and read every expression at once;
// each gets what one thread alone gets.
TEST_F(LanguageItn, ThreadsFromAColdStartReadAlike) {
  std::vector<std::pair<std::string, std::string_view>> inputs;
  for (const auto& [spoken, _] : germanExpressions()) inputs.emplace_back(spoken, "de");
  for (const auto& [spoken, _] : spanishExpressions()) inputs.emplace_back(spoken, "es");
  std::vector<std::vector<std::string>> results(8);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < results.size(); ++t) {
    threads.emplace_back([&, t] {
      // Half the threads start with Spanish, so both languages' first calls race.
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

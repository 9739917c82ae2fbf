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

}  // namespace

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

// Eight threads race to the German tables' first build and read every
// expression at once; each gets what one thread alone gets.
TEST_F(LanguageItn, ThreadsFromAColdStartReadAlike) {
  std::vector<std::vector<std::string>> results(8);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < results.size(); ++t) {
    threads.emplace_back([&, t] {
      for (const auto& [spoken, _] : germanExpressions()) results[t].push_back(normalize_with_lang(spoken, "de"));
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::vector<std::string>& result : results) {
    ASSERT_EQ(result.size(), germanExpressions().size());
    for (std::size_t i = 0; i < result.size(); ++i) EXPECT_EQ(result[i], germanExpressions()[i].second);
  }
}

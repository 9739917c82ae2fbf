#include "textnorm/src/lib/LanguageItn.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using textnorm::lib::normalize_with_lang;

// A compound written with blanks is one number, as its hyphenated form is;
// two numbers side by side are not summed, and the word a number counts
// keeps its case.
TEST(ItnFrExpression, WritesCompoundsWithBlanksAsOneNumber) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"vingt deux", "22"},
      {"vingt-deux", "22"},
      {"soixante dix", "70"},
      {"soixante-dix", "70"},
      {"quatre vingt dix neuf", "99"},
      {"moins vingt deux", "-22"},
      {"vingt deux.", "22 ."},
      {"vingt deux pommes", "22 pommes"},
      {"vingt-deux pommes", "22 pommes"},
      {"soixante dix Pommes", "70 Pommes"},
      {"vingt pommes", "20 pommes"},
      {"deux cent vingt deux", "222"},
      {"cinq pommes", "cinq pommes"},
      {"deux trois", "deux trois"},
      {"trente deux pommes vertes", "trente deux pommes vertes"},
  };
  for (const auto& [spoken, written] : cases) EXPECT_EQ(normalize_with_lang(spoken, "fr"), written) << spoken;
}

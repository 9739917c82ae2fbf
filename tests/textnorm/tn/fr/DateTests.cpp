/*
 * Checks the French date tagger on decades, day-month forms with ordinal suffixes, English month
 * names and numeric dates, plus the year helper and the range tagger for spans of years.
 */
#include "textnorm/src/tn/fr/NumberWords.h"
#include "textnorm/src/tn/fr/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace fr = textnorm::tn::fr;

TEST(FrenchDateTagger, ReadsDecadesDayMonthEnglishMonthAndNumericDates) {
  // Years are spelled through number_to_words so the expected dates follow the cardinal speller.
  const std::string y2024 = fr::number_to_words(2024);
  const std::string y2020 = fr::number_to_words(2020);
  // Day one becomes "premier" with or without a suffix, while later days keep the cardinal; a
  // feminine suffix or extra words after the year refuse the date.
  const std::vector<TaggerCase> cases{
      {"1990s", "les annees " + fr::number_to_words(1990)},
      {"1er janvier 2024", "premier janvier " + y2024},
      {"1er janvier", "premier janvier"},
      {"1 janvier", "premier janvier"},
      {"1e janvier", "premier janvier"},
      {"2eme mars", "deux mars"},
      {"2e mars", "deux mars"},
      {"21eme janvier", fr::number_to_words(21) + " janvier"},
      {"1ere mai", std::nullopt},
      {"1er janvier 2024 matin", std::nullopt},
      {"march 1, 2024", "premier mars " + y2024},
      {"1/2/2020", "premier fevrier " + y2020},
      {"1.2.2020", "premier fevrier " + y2020},
      {"1.2.20", std::nullopt},
      // A span of years is a range, read by the range tagger.
      {"1802-1885", std::nullopt},
      {"1234-5678", std::nullopt},
      {"", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(fr::date::parse(c.input), c.spoken) << c.input;
  // Year zero still yields a word.
  EXPECT_EQ(fr::date::verbalize_year(0), "zero");
  // A span of years is read as two years joined by "a".
  EXPECT_EQ(fr::range::parse("1802-1885"), "mille huit cent deux a mille huit cent quatre-vingt-cinq");
}

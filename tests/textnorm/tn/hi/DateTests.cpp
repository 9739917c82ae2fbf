/*
 * Checks the Hindi date tagger on decades, day-month and month-day dates with an optional
 * four-digit year, and numeric dates joined by slashes or dashes. Extra words, a two-digit year, a
 * trailing comma, day 32 or month 13 give std::nullopt.
 */
#include "textnorm/src/tn/hi/NumberWords.h"
#include "textnorm/src/tn/hi/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace hi = textnorm::tn::hi;

TEST(HindiDateTagger, ReadsDecadesDayMonthMonthDayAndNumericDates) {
  // Years are spelled through hi::number_to_words, so the expected text follows the converter
  // instead of repeating its words.
  const std::string y2024 = hi::number_to_words(2024);
  // Only a year ending in 0 is a decade: 1995s and the leading-zero 0990s are rejected.
  // Month-first input is still read day first.
  const std::vector<TaggerCase> cases{
      {"1990s", hi::number_to_words(1990) + " ka dashak"},
      {"1995s", std::nullopt},
      {"0990s", std::nullopt},
      {"5 march", "paanch march"},
      {"5th March", "paanch march"},
      {"5 march 2024", "paanch march " + y2024},
      {"5 march, 2024", "paanch march " + y2024},
      {"5 march,", std::nullopt},
      {"5 march 24", std::nullopt},
      {"5 march 2024 sunday", std::nullopt},
      {"march 5, 2024", "paanch march " + y2024},
      {"march 5 2024", "paanch march " + y2024},
      {"march 5th 2024", "paanch march " + y2024},
      {"march 5 24", std::nullopt},
      {"march", std::nullopt},
      {"25/12/2024", "pachchees disambar " + y2024},
      {"5-3-2024", "paanch march " + y2024},
      {"32/01/2024", std::nullopt},
      {"12/13/2024", std::nullopt},
      {"", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(hi::date::parse(c.input), c.spoken) << c.input;
}

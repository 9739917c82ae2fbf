/*
 * Tests the English date tagger, which writes spoken month days, years, decades, quarters and
 * eras. It also tests the helpers that read a year number, find a month name and read a day of the
 * month. The rows fix which phrasings count as dates and which are refused.
 */
#include "textnorm/src/itn/en/Taggers.h"
#include "tests/textnorm/itn/en/ItnCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace date = textnorm::itn::en::date;

TEST(ItnDateTagger, WritesDatesYearsDecadesQuartersAndEras) {
  // A month before the day keeps its typed case ("january 5"), while "the fifth of january" writes
  // the month capitalized. A bare year must look like one: "twenty twenty" alone and "twenty
  // fifty" are refused, but "twenty ten" gives 2010. A repeated "and" is still read.
  const std::vector<ItnCase> cases{
      {"January fifth", "January 5"},
      {"january fifth", "january 5"},
      {"January fifth twenty twenty", "January 5 2020"},
      {"the fifth of January", "January 5"},
      {"the fifth of january", "January 5"},
      {"the first of may", "May 1"},
      {"the fifth of january twenty twenty", "January 5 2020"},
      {"the twenty first of March twenty twenty", "March 21 2020"},
      {"the first of many", std::nullopt},
      {"may twenty twenty", "may 2020"},
      {"January twenty twenty", "January 2020"},
      {"january twenty first", "january 21"},
      {"january twenty", "january 20"},
      {"january forty", std::nullopt},
      {"twenty twenty", std::nullopt},
      {"twenty twenty one", "2021"},
      {"nineteen ninety five", "1995"},
      {"nineteen ninety", "1990"},
      {"twenty ten", "2010"},
      {"twenty fifty", std::nullopt},
      {"nineteen oh five", "1905"},
      {"two thousand", "2000"},
      {"two thousand and five", "2005"},
      {"two thousand and and five", "2005"},
      {"two thousand twenty", "2020"},
      {"nineties", "90s"},
      {"nineteen nineties", "1990s"},
      {"twenty twenties", "2020s"},
      {"twenty one twenties", "2120s"},
      {"the nineties", std::nullopt},
      {"first quarter of twenty twenty", "Q1 2020"},
      {"first quarter of nineteen ninety", "Q1 1990"},
      {"fourth quarter of two thousand", "Q4 2000"},
      {"fifth quarter of twenty twenty", std::nullopt},
      {"five hundred b c", "500BC"},
      {"three hundred bc", "300BC"},
      {"twelve", std::nullopt},
      {"", std::nullopt},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(date::parse(c.spoken), c.written) << c.spoken;
}

TEST(ItnDateTagger, ReadsATensAndAUnitWordBeforeAnEraAsOneNumber) {
  // Before an era word, a tens word and a unit word join into one number: "forty four b c" is
  // 44BC, not the groups 40 and 4.
  const std::vector<ItnCase> cases{
      {"forty four b c", "44BC"},
      {"twenty one b c", "21BC"},
      {"nineteen eighty four a d", "1984AD"},
      {"twenty twenty a d", "2020AD"},
      {"ten sixty six ad", "1066AD"},
      {"seventy a d", "70AD"},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(date::parse(c.spoken), c.written) << c.spoken;
}

TEST(ItnDateTagger, ReadsYearsMonthsAndDays) {
  // A trailing word that is no number refuses the whole year, and a single small number such as
  // "five" is no year.
  EXPECT_EQ(date::parse_year_number("one thousand hello"), std::nullopt);
  EXPECT_EQ(date::parse_year_number("one thousand five"), 1005);
  EXPECT_EQ(date::parse_year_number("nineteen hundred"), 1900);
  EXPECT_EQ(date::parse_year_number("nineteen o five"), 1905);
  EXPECT_EQ(date::parse_year_number("five"), std::nullopt);
  // Only exact lower-case names match, so a capitalized "March" is not found.
  EXPECT_EQ(date::find_month("march"), "march");
  EXPECT_EQ(date::find_month("March"), std::nullopt);
  // A day needs an ordinal word; the cardinal "twenty" gives nothing.
  EXPECT_EQ(date::parse_day_of_month("twenty first"), "21");
  EXPECT_EQ(date::parse_day_of_month("twenty"), std::nullopt);
}

#include "textnorm/src/tn/en/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace en = textnorm::tn::en;

TEST(DateTagger, VerbalizeYear) {
  const std::vector<std::pair<std::uint32_t, std::string>> cases{
      {0, "zero"},
      {7, "seven"},
      {105, "one oh five"},
      {476, "four seventy six"},
      {500, "five hundred"},
      {1000, "one thousand"},
      {1066, "ten sixty six"},
      {1905, "nineteen oh five"},
      {1900, "nineteen hundred"},
      {1984, "nineteen eighty four"},
      {2000, "two thousand"},
      {2001, "two thousand one"},
      {2005, "two thousand five"},
      {2010, "twenty ten"},
      {2024, "twenty twenty four"},
      {2100, "twenty one hundred"},
      {2105, "twenty one oh five"},
      {3000, "three thousand"},
      {9999, "ninety nine ninety nine"},
      // Past four digits the halves are no year's: the number is said whole.
      {10100, "ten thousand one hundred"},
      {12345, "twelve thousand three hundred forty five"},
  };
  for (const auto& [year, spoken] : cases) EXPECT_EQ(en::date::verbalize_year(year), spoken) << year;
}

TEST(DateTagger, ReadsDatesDecadesQuartersErasAndYears) {
  const std::vector<TaggerCase> cases{
      {"January 5, 2020", "january fifth, twenty twenty"},
      {"Jan. 5", "january fifth"},
      {"5 January 2020", "the fifth of january twenty twenty"},
      {"5 January, 2020", "the fifth of january, twenty twenty"},
      {"January 5 2020", "january fifth twenty twenty"},
      {"Jan-05-2020", "january fifth twenty twenty"},
      {"the 5 January", "the fifth of january"},
      {"January 2020", std::nullopt},
      {"the 5th of January", std::nullopt},
      // A comma before the date is the words' before it; a number and a
      // comma before a month is a count of its own.
      {", March 3", std::nullopt},
      {", 31 Jan 1999", std::nullopt},
      {"1, June 1980", std::nullopt},
      {"2, November 2004", std::nullopt},
      {"13/05/2020", "the thirteenth of may twenty twenty"},
      {"02/03/2020", "february third twenty twenty"},
      {"31/12/1999", "the thirty first of december nineteen ninety nine"},
      {"01/05/2020", "january fifth twenty twenty"},
      {"05.01.20", "may first twenty"},
      // Joined by points, a date needs a four-digit year or a day and a
      // month of two digits each; else the numbers are a version.
      {"2.1.90", std::nullopt},
      {"1.3.20", std::nullopt},
      {"5.1.2020", "may first twenty twenty"},
      {"12/25/05", "december twenty fifth zero five"},
      {"Jan/05/2020", "january fifth twenty twenty"},
      {"2020-01-05", "january fifth twenty twenty"},
      {"2020.01.05", "january fifth twenty twenty"},
      {"13/13/2020", std::nullopt},
      {"1/2/3/4", std::nullopt},
      {"1.2.3", std::nullopt},
      {"1990s", "nineteen nineties"},
      {"1990 s", "nineteen nineties"},
      {"1900s", "nineteen hundreds"},
      {"2000s", "two thousands"},
      {"2010s", "twenty tens"},
      {"1000s", "one thousands"},
      {"90s", "nineties"},
      {"'90s", "nineties"},
      {"10s", "tens"},
      {"00s", std::nullopt},
      {"'s", std::nullopt},
      {"1995s", std::nullopt},
      // The plural written with an apostrophe is the decade's too.
      {"1990's", "nineteen nineties"},
      {"20's", "twenties"},
      {"'60's", "sixties"},
      {"1995's", std::nullopt},
      {"1990'", std::nullopt},
      {"1Q2020", "the first quarter of twenty twenty"},
      {"3 q 21", "the third quarter of twenty one"},
      {"4Q 2019", "the fourth quarter of twenty nineteen"},
      {"5Q2019", std::nullopt},
      {"Q1 2020", std::nullopt},
      {"500 BC", "five hundred BC"},
      {"1066 a.d.", "ten sixty six AD"},
      {"44 B.C.", "forty four BC"},
      {"1984", "nineteen eighty four"},
      {"2005", "two thousand five"},
      {"2000", std::nullopt},
      {"1900", std::nullopt},
      {"2100", std::nullopt},
      {"0999", std::nullopt},
      {"12345", std::nullopt},
      {"984", std::nullopt},
      {"", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(en::date::parse(c.input), c.spoken) << c.input;
}

TEST(DateTagger, DayAndYearFields) {
  EXPECT_EQ(en::date::parse_day("05"), 5u);
  EXPECT_EQ(en::date::parse_day("21st"), 21u);
  EXPECT_EQ(en::date::parse_day("5thth"), 5u);
  EXPECT_FALSE(en::date::parse_day("0"));
  EXPECT_FALSE(en::date::parse_day("32"));
  EXPECT_FALSE(en::date::parse_day("1ST"));
  EXPECT_EQ(en::date::parse_year_field("05"), "zero five");
  EXPECT_EQ(en::date::parse_year_field("95"), "ninety five");
  EXPECT_FALSE(en::date::parse_year_field("195"));
  EXPECT_EQ(en::date::parse_month(" Sept. "), "september");
  EXPECT_FALSE(en::date::month_num_name(13));
}

// A comma or dash after a date's last field belongs to the words after it;
// between the fields the date takes it.
TEST(DateTagger, AMarkAfterTheLastFieldIsNotTheDates) {
  const std::vector<TaggerCase> cases{
      {"May 5,", std::nullopt},
      {"May 5-", std::nullopt},
      {"January 5, 2020,", std::nullopt},
      {"3, March 2", std::nullopt},
      {"May, 5", "may fifth"},
      {"05-Jan-2020", "the fifth of january twenty twenty"},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(en::date::parse(c.input), c.spoken) << c.input;
}

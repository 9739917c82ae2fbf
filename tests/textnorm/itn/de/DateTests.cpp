/*
 * Tests the German date tagger. parse writes a day with a full stop, an abbreviated month and a
 * year ("1. Jan. 2024"); it also writes a month with a year, or a lone year. It gives nothing for
 * day 32, day zero, a leading "am", a month joined to its year, or a bare number such as "zwölf"
 * or "tausend". parse_ordinal_day reads an inflected ordinal even past 31, as "vierzigster" shows,
 * so parse applies the day range.
 */
#include "textnorm/src/itn/de/Taggers.h"
#include "tests/textnorm/itn/en/ItnCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace date = textnorm::itn::de::date;

TEST(ItnDeDate, WritesDatesWithAbbreviatedMonths) {
  const std::vector<ItnCase> cases{
      {"erster januar zweitausendvierundzwanzig", "1. Jan. 2024"},
      {"dritter mai", "3. Mai"},
      {"Einunddreißigster Dezember neunzehn neunundneunzig", "31. Dez. 1999"},
      {"sechster juni", "6. Jun."},
      {"siebter juli", "7. Jul."},
      {"achter august", "8. Aug."},
      {"zwanzigster märz", "20. Mär."},
      {"zweiunddreißigster mai", std::nullopt},
      {"nullter mai", std::nullopt},
      {"am ersten januar zweitausend", std::nullopt},
      {"januar zweitausendvierundzwanzig", "Jan. 2024"},
      {"januarzweitausend", std::nullopt},
      {"zweitausendvierundzwanzig", "2024"},
      {"neunzehn vierundachtzig", "1984"},
      {"tausend", std::nullopt},
      {"neunzehnhundertachtziger", "1900 achtziger"},
      {"achtziger", std::nullopt},
      {"die achtziger", std::nullopt},
      {"zwölf", std::nullopt},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(date::parse(c.spoken), c.written) << c.spoken;
}

TEST(ItnDeDate, ReadsYearsAndDays) {
  // "neunzehn neunundneunzig" joins 19 and 99 into 1999, and "neunzehn hundert" reads as 1900.
  // "neun neunzig" gives nothing.
  EXPECT_EQ(date::parse_year("neunzehn neunundneunzig"), 1999);
  EXPECT_EQ(date::parse_year("zwölfzwölf"), 1212);
  EXPECT_EQ(date::parse_year("neun neunzig"), std::nullopt);
  EXPECT_EQ(date::parse_year("neunzehn hundert"), 1900);
  EXPECT_EQ(date::parse_ordinal_day("erster"), 1);
  EXPECT_EQ(date::parse_ordinal_day("dritten"), 3);
  EXPECT_EQ(date::parse_ordinal_day("siebte"), 7);
  EXPECT_EQ(date::parse_ordinal_day("sechstem"), 6);
  EXPECT_EQ(date::parse_ordinal_day("vierzigster"), 40);
  // A bare suffix "ste", or a month name, has no number in front and gives no day.
  EXPECT_EQ(date::parse_ordinal_day("ste"), std::nullopt);
  EXPECT_EQ(date::parse_ordinal_day("januar"), std::nullopt);
}

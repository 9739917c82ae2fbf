/*
 * Table test of the German date tagger. It covers decades written with s, day-dot-month-name
 * dates, English month-first dates, and numeric dates with dots, hyphens or slashes. Each is
 * spoken with an ordinal day and a year from number_to_words. Leftover words or marks, a non-ASCII
 * month spelling, an out-of-range day or month, or a year of the wrong length must give nullopt.
 * It also checks verbalize_year at both ends of its range and the German-only parser directly.
 */
#include "textnorm/src/tn/de/NumberWords.h"
#include "textnorm/src/tn/de/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace de = textnorm::tn::de;

TEST(GermanDateTagger, ReadsDecadesDayMonthEnglishMonthAndNumericDates) {
  // The years come from number_to_words, so these expectations follow any change to the cardinal
  // words.
  const std::string y2024 = de::number_to_words(2024);
  const std::string y2020 = de::number_to_words(2020);
  // In this table a two-digit year is spoken as a plain number (20 as zwanzig), while a one- or
  // three-digit year, an ISO year-first date and spaces after the dots are refused; surrounding
  // spaces are trimmed, and a capital first letter on the month is accepted.
  const std::vector<TaggerCase> cases{
      {"1980s", "die " + de::number_to_words(1980) + "er jahre"},
      {"2000s", "die " + de::number_to_words(2000) + "er jahre"},
      {"1985s", std::nullopt},
      {"980s", std::nullopt},
      {"0980s", std::nullopt},
      {"1980S", std::nullopt},
      {"3. maerz 2024", "dritter maerz " + y2024},
      {"3. maerz", "dritter maerz"},
      {"3. Maerz", "dritter maerz"},
      {" 31. dezember 1999 ", "einunddreissigster dezember " + de::number_to_words(1999)},
      {"3. m\u00E4rz 2024", std::nullopt},
      {"3 maerz", std::nullopt},
      {"0. maerz", std::nullopt},
      {"32. maerz", std::nullopt},
      {"3. maerz,", std::nullopt},
      // Nothing written is left out: a word after the date, a short year or
      // a mark after the year make it no date.
      {"3. maerz 2024 abends", std::nullopt},
      {"3. maerz abends", std::nullopt},
      {"3. maerz 24", std::nullopt},
      {"3. maerz 2024.", std::nullopt},
      {"march 3rd, 2024", "dritter maerz " + y2024},
      {"MARCH 3RD, 2024", "dritter maerz " + y2024},
      {"march 3 2024", "dritter maerz " + y2024},
      {"march 3", "dritter maerz"},
      {"march, 3", "dritter maerz"},
      {"march 3, 24", "dritter maerz vierundzwanzig"},
      {"march 3, soon", std::nullopt},
      {"march 3,", std::nullopt},
      {"march 3 24", std::nullopt},
      {"march", std::nullopt},
      {"on march 3", std::nullopt},
      {"mar 3", std::nullopt},
      {"march 32", std::nullopt},
      {"1.2.2020", "erster februar " + y2020},
      {"1-2-2020", "erster februar " + y2020},
      {"1/2/2020", "erster februar " + y2020},
      {"1/2/20", "erster februar zwanzig"},
      {"12.05.1990", "zwoelfter mai " + de::number_to_words(1990)},
      {"1.2.20", "erster februar zwanzig"},
      // A day and a month closed by their full stops.
      {"1.2.", "erster februar"},
      {"24.12.", "vierundzwanzigster dezember"},
      {"32.12.", std::nullopt},
      {"1.13.", std::nullopt},
      {"123.1.", std::nullopt},
      {"1..", std::nullopt},
      // A year of one or three digits, or a longer day or month, make a
      // version or a number, not a date.
      {"1.2.0", std::nullopt},
      {"3.2.1", std::nullopt},
      {"1.2.345", std::nullopt},
      {"001.2.2020", std::nullopt},
      {"1. 2. 2020", std::nullopt},
      {"12.13.2020", std::nullopt},
      {"2024-03-05", std::nullopt},
      {"1.2.99999999999", std::nullopt},
      {"", std::nullopt},
      {" ", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(de::date::parse(c.input), c.spoken) << c.input;
  // Year 0 is spoken "null", the same word number_to_words gives for 0.
  EXPECT_EQ(de::date::verbalize_year(0), "null");
  // 4294967295 is the largest 32-bit unsigned value, so this checks that the year reaches
  // number_to_words without being cut down.
  EXPECT_EQ(de::date::verbalize_year(4294967295U), de::number_to_words(4294967295LL));
  // parse_german_date reads the day-dot-month-name form on its own.
  EXPECT_EQ(de::date::parse_german_date("1. januar"), "erster januar");
}

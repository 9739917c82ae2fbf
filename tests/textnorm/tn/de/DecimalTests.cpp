/*
 * Table test of the German decimal tagger. A comma decimal may carry thousands dots or spaces and
 * an optional lower-case scale word, and is spoken as its whole number, komma and each fraction
 * digit.
 */
#include "textnorm/src/tn/de/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace de = textnorm::tn::de;

TEST(GermanDecimalTagger, ReadsTheMarkTheDigitsAndTheScaleWord) {
  // 1.500 gives nullopt here because a dot before exactly three digits is the thousands grouping
  // that the cardinal tests read as an integer. A capitalised scale word, a trailing comma or a
  // second comma also make no decimal.
  const std::vector<TaggerCase> cases{
      {"3,14", "drei komma eins vier"},
      {"-0,5", "minus null komma fuenf"},
      {",5", "null komma fuenf"},
      {"0,05", "null komma null fuenf"},
      {"1,5 millionen", "eins komma fuenf millionen"},
      {"1,5millionen", "eins komma fuenf millionen"},
      {"2,5 milliarde", "zwei komma fuenf milliarde"},
      {"  7,25 tausend ", "sieben komma zwei fuenf tausend"},
      {"1,00000000000000000000001",
       "eins komma null null null null null null null null null null"
       " null null null null null null null null null null null null eins"},
      {"1.234,5", "eintausend zweihundertvierunddreissig komma fuenf"},
      {"-1 234,25", "minus eintausend zweihundertvierunddreissig komma zwei fuenf"},
      // A point that groups no thousands is said as written, between the
      // numbers it joins; a part past two digits or with a leading zero is
      // said digit by digit, so that every digit is heard.
      {"1.5", "eins punkt fuenf"},
      {"-1.5", "minus eins punkt fuenf"},
      {"1.5 millionen", "eins punkt fuenf millionen"},
      {"2.19", "zwei punkt neunzehn"},
      {"0.05", "null punkt null fuenf"},
      {"3.14159", "drei punkt eins vier eins fuenf neun"},
      {"3.2.1", "drei punkt zwei punkt eins"},
      {"1.500", std::nullopt},
      {"1.500 millionen", std::nullopt},
      {"1.5 Leute", std::nullopt},
      {"1..5", std::nullopt},
      {"1.5.", std::nullopt},
      {"2,5 Millionen", std::nullopt},
      {"1.2,5", std::nullopt},
      {"1,", std::nullopt},
      {"12,3,4", std::nullopt},
      {"millionen", std::nullopt},
      {"+1,5", std::nullopt},
      {"--1,5", std::nullopt},
      {"1 0,5", std::nullopt},
      {"99999999999999999999,5", std::nullopt},
      {"", std::nullopt},
  };
  // Fraction digits are spoken one by one, so the 23-digit fraction above is accepted, while a
  // whole part past the 64-bit range gives nullopt.
  for (const TaggerCase& c : cases) EXPECT_EQ(de::decimal::parse(c.input), c.spoken) << c.input;
}

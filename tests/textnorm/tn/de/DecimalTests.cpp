#include "textnorm/src/tn/de/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace de = textnorm::tn::de;

TEST(GermanDecimalTagger, ReadsTheMarkTheDigitsAndTheScaleWord) {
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
      {"2,5 Millionen", std::nullopt},
      {"1.5", std::nullopt},
      {"1.234,5", std::nullopt},
      {"1,", std::nullopt},
      {"12,3,4", std::nullopt},
      {"millionen", std::nullopt},
      {"+1,5", std::nullopt},
      {"--1,5", std::nullopt},
      {"1 0,5", std::nullopt},
      {"99999999999999999999,5", std::nullopt},
      {"", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(de::decimal::parse(c.input), c.spoken) << c.input;
}

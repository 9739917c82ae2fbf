#include "textnorm/src/tn/de/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace de = textnorm::tn::de;

// Each end is read as the chain would read it alone, a decimal only where
// its mark groups no thousands; a dash that is not between two digits, a
// mark around the span or a third end make no range.
TEST(GermanRangeTagger, ReadsTwoQuantitiesJoinedByADash) {
  const std::vector<TaggerCase> cases{
      {"3-4", "drei bis vier"},
      {"1914-1918", "eintausend neunhundertvierzehn bis eintausend neunhundertachtzehn"},
      {"70-19", "siebzig bis neunzehn"},
      {"1914\u20131918", "eintausend neunhundertvierzehn bis eintausend neunhundertachtzehn"},
      {"1939 \u2013 1945", "eintausend neunhundertneununddreissig bis eintausend neunhundertfuenfundvierzig"},
      {"30 - 35", "dreissig bis fuenfunddreissig"},
      {"5-10 km", "fuenf bis zehn kilometer"},
      {"10-20 \u20AC", "zehn bis zwanzig euro"},
      {"1,5-2", "eins komma fuenf bis zwei"},
      {"1.000-2.000", "eintausend bis zweitausend"},
      {"90-60-90", "neunzig, sechzig, neunzig"},
      {"9:00-17:00", "neun uhr bis siebzehn uhr"},
      {"9:30-18:00 Uhr", "neun uhr dreissig bis achtzehn uhr"},
      {"2024-05-03", std::nullopt},
      {"9:00-17:00 Minuten", std::nullopt},
      // A point before other than three digits is no thousands mark: it is
      // said between the numbers it joins, as alone.
      {"1.5-2", "eins punkt fuenf bis zwei"},
      {"(1883-1931)", std::nullopt},
      {"1883-1931.", std::nullopt},
      {"-5-10", std::nullopt},
      {"A-1", std::nullopt},
      {"3-", std::nullopt},
      {"-3", std::nullopt},
      {"3 -4", std::nullopt},
      {"5 km-10 km", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(de::range::parse(c.input), c.spoken) << c.input;
}

// A sign before a number is read before it; a quantity with its sign joined
// to a word keeps the hyphen and the word.
TEST(GermanSignTagger, ReadsSignsBeforeNumbersAndQuantitiesBeforeWords) {
  const std::vector<TaggerCase> cases{
      {"\u00A715", "paragraf fuenfzehn"},
      {"\u00A7 15", "paragraf fuenfzehn"},
      {"\u00A7\u00A7 3-5", "paragrafen drei bis fuenf"},
      {"20$-Note", "zwanzig dollar-Note"},
      {"5%-H\u00FCrde", "fuenf prozent-H\u00FCrde"},
      {"\u00A7", std::nullopt},
      {"\u00A7 a", std::nullopt},
      {"20-Note", std::nullopt},
      {"20$-", std::nullopt},
      {"20$-5", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(de::sign::parse(c.input), c.spoken) << c.input;
}

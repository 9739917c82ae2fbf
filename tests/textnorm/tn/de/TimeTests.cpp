/*
 * Checks three German readers of two numbers joined by a colon or a point. time::parse reads clock
 * times, time::parse_dotted reads an hour, a point and two-digit minutes, and score::parse reads
 * two counts joined by "zu". The readers overlap on purpose: "16:9" is refused as a time but read
 * as a score, and "8.30" alone is a time only through parse_dotted. The caller's choice of reader
 * therefore decides the reading.
 */
#include "textnorm/src/tn/de/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace de = textnorm::tn::de;

// At minute zero, or with no minutes, hours 0 and 12 get their own words ("0:05" and "14 Uhr" show
// the plain form otherwise). Hours run 0 to 23 and minutes 0 to 59. A seconds field, a unit other
// than Uhr, or "uhr" joined to the digits makes no time.
TEST(GermanTimeTagger, ReadsClockTimes) {
  const std::vector<TaggerCase> cases{
      {"14:30", "vierzehn uhr dreissig"},
      {"14 : 30", "vierzehn uhr dreissig"},
      {"08:05", "acht uhr fuenf"},
      {"0:00", "mitternacht"},
      {"12:00", "mittag"},
      {"0:05", "null uhr fuenf"},
      {"23:59", "dreiundzwanzig uhr neunundfuenfzig"},
      {"14 Uhr", "vierzehn uhr"},
      {"8 uhr 5", "acht uhr fuenf"},
      {"12 uhr", "mittag"},
      {"8:30 Uhr", "acht uhr dreissig"},
      {"8.30 Uhr", "acht uhr dreissig"},
      {"20.15 uhr", "zwanzig uhr fuenfzehn"},
      // "Uhr" makes a time of one-digit minutes too.
      {"8:5 Uhr", "acht uhr fuenf"},
      // Without "Uhr", minutes have two digits: "16:9" and "2:1" are a
      // ratio and a score.
      {"16:9", std::nullopt},
      {"2:1", std::nullopt},
      {"8.30 Uhr 5", std::nullopt},
      {"23:60", std::nullopt},
      {"24:00", std::nullopt},
      {"12:60", std::nullopt},
      {"14:30:15", std::nullopt},
      {":30", std::nullopt},
      {"14:", std::nullopt},
      {"14uhr", std::nullopt},
      {"14 uhr 30 minuten", std::nullopt},
      {"14.30", std::nullopt},
      {"", std::nullopt},
      {"  ", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(de::time::parse(c.input), c.spoken) << c.input;
}

// parse_dotted refuses the colon form, so it adds to parse rather than replacing it. It takes
// exactly two minute digits: "8.3" and "8.300" fail.
TEST(GermanTimeTagger, ReadsAnHourAPointAndTwoDigitMinutesOnlyWhenAsked) {
  const std::vector<TaggerCase> cases{
      {"8.30", "acht uhr dreissig"},
      {" 20.15 ", "zwanzig uhr fuenfzehn"},
      {"8.3", std::nullopt},
      {"24.00", std::nullopt},
      {"8.300", std::nullopt},
      {"8:30", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(de::time::parse_dotted(c.input), c.spoken) << c.input;
}

// "100:0" is read but "1000:1" is refused. A missing side, a third number or a letter also fails.
// Outer spaces are trimmed.
TEST(GermanScoreTagger, SaysTwoNumbersJoinedByAColonWithZu) {
  const std::vector<TaggerCase> cases{
      {"3:2", "drei zu zwei"},
      {"16:9", "sechzehn zu neun"},
      {" 2:10 ", "zwei zu zehn"},
      {"100:0", "einhundert zu null"},
      {"1000:1", std::nullopt},
      {"3:", std::nullopt},
      {":2", std::nullopt},
      {"3:2:1", std::nullopt},
      {"3:x", std::nullopt},
      {"", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(de::score::parse(c.input), c.spoken) << c.input;
}

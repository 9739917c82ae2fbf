#include "textnorm/src/tn/de/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace de = textnorm::tn::de;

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

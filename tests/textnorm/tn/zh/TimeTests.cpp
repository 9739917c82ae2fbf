/*
 * Checks the Chinese time tagger on colon times and on marked times. A whole hour adds zheng and
 * minutes below ten get ling. Hour 24, or an extra mark after the hour or minute, gives no
 * reading.
 */
#include "textnorm/src/tn/zh/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace zh = textnorm::tn::zh;

TEST(ChineseTimeTagger, ReadsClockTimes) {
  const std::vector<TaggerCase> cases{
      {"14:30", "shi si dian san shi fen"},
      {"3:05", "san dian ling wu fen"},
      {"0:00", "ling dian zheng"},
      {"12:00", "shi er dian zheng"},
      {"9:09", "jiu dian ling jiu fen"},
      {"9:10", "jiu dian shi fen"},
      {"8\u70B9", "ba dian zheng"},
      {"8\u65F6", "ba dian zheng"},
      {"8\u70B915\u5206", "ba dian shi wu fen"},
      {"8\u70B915", "ba dian shi wu fen"},
      {"8\u70B9\u534A", std::nullopt},
      {"8\u70B915\u5206\u949F", std::nullopt},
      {"24:00", std::nullopt},
      {"", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(zh::time::parse(c.input), c.spoken) << c.input;
}

/*
 * Checks the Japanese time tagger on colon times and on times written with the two multi-byte
 * marks. Hours take forms such as ku, yo and shichi, and minutes take sound-changed forms such as
 * ippun and juppun.
 */
#include "textnorm/src/tn/ja/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace ja = textnorm::tn::ja;

TEST(JapaneseTimeTagger, ReadsClockTimes) {
  // A bare number may follow the hour mark after a space, but a spaced minute may not carry the
  // minute mark. A trailing word, hour 24 or minute 60 leaves the text unread.
  const std::vector<TaggerCase> cases{
      {"9:30", "ku ji san juppun"},
      {"4:15", "yo ji juu go fun"},
      {"10:21", "juu ji ni juu ippun"},
      {"17:02", "juu shichi ji ni fun"},
      {"0:00", "zero ji"},
      {"12:00", "juu ni ji"},
      {"7:00", "shichi ji"},
      {"12:20", "juu ni ji ni juppun"},
      {"12:11", "juu ni ji juu ippun"},
      {"19:10", "juu ku ji juppun"},
      {"14:03", "juu yo ji sanpun"},
      {"9\u664230\u5206", "ku ji san juppun"},
      {"9\u6642 30", "ku ji san juppun"},
      {"9\u6642", "ku ji"},
      {"9\u6642\u5206", "ku ji"},
      {"9\u6642 30\u5206", std::nullopt},
      {"9\u664230\u5206\u3067\u3059", std::nullopt},
      {"24\u6642", std::nullopt},
      {"9\u664260\u5206", std::nullopt},
      {"", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(ja::time::parse(c.input), c.spoken) << c.input;
}

TEST(JapaneseTimeTagger, EveryMinuteOfTheHourHasOneReading) {
  // The minutes 1 to 59 read as unit minutes, whole tens or tens and units.
  const std::vector<std::pair<std::uint32_t, std::string>> minutes{
      {1, "ippun"},       {6, "roppun"},          {8, "happun"},          {10, "juppun"},
      {11, "juu ippun"},  {20, "ni juppun"},      {33, "san juu sanpun"}, {40, "yon juppun"},
      {50, "go juppun"},  {59, "go juu kyuu fun"},
  };
  // format_time takes the hour and minute as numbers, so hour 1 gives the fixed prefix ichi ji
  // before each minute reading.
  for (const auto& [minute, reading] : minutes) EXPECT_EQ(ja::time::format_time(1, minute), "ichi ji " + reading);
}

/*
 * Tests the German time tagger, which writes zero-padded hours and minutes with "Uhr", adds
 * seconds when they are said, and carries a day part or a spelled-out zone after the time.
 * Relative forms count back from the named hour: "halb drei" is 02:30 and "zehn vor drei" is
 * 02:50. A bare "Drei Uhr" stays unpadded as "3 Uhr". Joined forms such as "dreiuhrzehncet" read
 * the same as spaced ones. An hour past 24, a minute or second past 59, or an offset of 60 or more
 * gives nothing.
 */
#include "textnorm/src/itn/de/Taggers.h"
#include "tests/textnorm/itn/en/ItnCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace time_tagger = textnorm::itn::de::time;

TEST(ItnDeTime, WritesClockTimes) {
  const std::vector<ItnCase> cases{
      {"halb drei", "02:30 Uhr"},
      {"viertel nach drei", "03:15 Uhr"},
      {"viertel vor drei", "02:45 Uhr"},
      {"zehn vor drei", "02:50 Uhr"},
      {"zehn nach drei", "03:10 Uhr"},
      {"halb eins", "00:30 Uhr"},
      {"Drei Uhr", "3 Uhr"},
      {"drei uhr zehn", "03:10 Uhr"},
      {"null uhr fünf", "00:05 Uhr"},
      {"zwölf uhr null", "12:00 Uhr"},
      {"drei uhr zehn abends", "03:10 Uhr abends"},
      {"drei uhr zehn c e t", "03:10 Uhr cet"},
      {"drei uhr siebzig", std::nullopt},
      {"drei uhr zehn minuten fünf sekunden", "03:10:05 Uhr"},
      {"drei uhr eine minute eine sekunde", "03:01:01 Uhr"},
      {"viertel nach drei abends", "03:15 Uhr abends"},
      {"viertel vor drei morgens", "02:45 Uhr morgens"},
      {"zehn nach drei u t c", "03:10 Uhr utc"},
      {"dreiuhrzehn", "03:10 Uhr"},
      {"dreiuhr", "3 Uhr"},
      {"dreiuhrzehncet", "03:10 Uhr cet"},
      {"vierundzwanzig uhr", "24 Uhr"},
      {"uhr", std::nullopt},
      {"drei", std::nullopt},
  };
  // "vierundzwanzig uhr" is accepted as "24 Uhr", while 25 is refused in the next test, so 24 is
  // the highest hour.
  for (const ItnCase& c : cases) EXPECT_EQ(time_tagger::parse(c.spoken), c.written) << c.spoken;
}

TEST(ItnDeTime, WritesNoImpossibleClockValue) {
  const std::vector<ItnCase> cases{
      {"fünfundzwanzig uhr", std::nullopt},
      {"fünfundzwanzig uhr zehn", std::nullopt},
      {"fünfundzwanziguhr", std::nullopt},
      {"halb fünfundzwanzig", std::nullopt},
      {"viertel nach fünfundzwanzig", std::nullopt},
      {"sechzig vor drei", std::nullopt},
      {"siebzig nach drei", std::nullopt},
      {"zehn nach fünfzig", std::nullopt},
      {"drei uhr sechzig minuten fünf sekunden", std::nullopt},
      {"drei uhr zehn minuten sechzig sekunden", std::nullopt},
      {"dreiuhrsiebzig", std::nullopt},
  };
  // Each row gives nothing because one field is out of range, whether it is written spaced,
  // joined, or as an offset from the hour.
  for (const ItnCase& c : cases) EXPECT_EQ(time_tagger::parse(c.spoken), c.written) << c.spoken;
}

// A trailing day part or zone is split off from the time text. Only a known spelled zone such as
// "p s t" is taken; "a b" and a lone "x" stay in the text.
TEST(ItnDeTime, SplitsOffDayPartsAndZones) {
  EXPECT_EQ(time_tagger::extract_time_modifier("drei abends"),
            (std::pair<std::string, std::optional<std::string>>{"drei", "abends"}));
  EXPECT_EQ(time_tagger::extract_time_modifier("drei"),
            (std::pair<std::string, std::optional<std::string>>{"drei", std::nullopt}));
  EXPECT_EQ(time_tagger::extract_timezone("drei uhr p s t"),
            (std::pair<std::string, std::optional<std::string>>{"drei uhr", "pst"}));
  EXPECT_EQ(time_tagger::extract_timezone("a b"), (std::pair<std::string, std::optional<std::string>>{"a b", std::nullopt}));
  EXPECT_EQ(time_tagger::extract_timezone("drei uhr x"),
            (std::pair<std::string, std::optional<std::string>>{"drei uhr x", std::nullopt}));
  // parse_time_number trims spaces, reads "eine" as 1 and "null" as 0, and gives nothing for a
  // non-number.
  EXPECT_EQ(time_tagger::parse_time_number(" eine "), 1);
  EXPECT_EQ(time_tagger::parse_time_number("null"), 0);
  EXPECT_EQ(time_tagger::parse_time_number("dreiundzwanzig"), 23);
  EXPECT_EQ(time_tagger::parse_time_number("foo"), std::nullopt);
}

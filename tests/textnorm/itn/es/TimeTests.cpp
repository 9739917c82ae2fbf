/*
 * Checks the Spanish time tagger: an hour after las or la, with minutes after y or con, before
 * menos or para, or straight after the hour, becomes h:mm, and de la tarde, pe eme and u t c with
 * an offset add suffixes.
 */
#include "textnorm/src/itn/es/Taggers.h"
#include "tests/textnorm/itn/en/ItnCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace time_tagger = textnorm::itn::es::time;

// Minutes before an hour count back from it and wrap below zero: diez para las cero gives 23:50.
// The article follows the new hour, so la una menos cuarto becomes las 0:45. A bare hour, or one
// with neither article nor meridian, gives nothing.
TEST(ItnEsTime, WritesClockTimes) {
  const std::vector<ItnCase> cases{
      {"cinco para las tres", "las 2:55"},
      {"veinte para las doce", "las 11:40"},
      {"diez para las dos", "la 1:50"},
      {"diez para las cero", "las 23:50"},
      {"las tres y cuarto", "las 3:15"},
      {"la una y cuarto", "la 1:15"},
      {"Las dos y media de la tarde", "las 2:30 p.m."},
      {"las diez y cinco de la mañana", "las 10:05 a.m."},
      {"las tres veinte", "las 3:20"},
      {"las tres menos cuarto", "las 2:45"},
      {"la una menos cuarto", "las 0:45"},
      {"las cuatro menos diez", "las 3:50"},
      {"las cinco de la tarde", "las 5:00 p.m."},
      {"las ocho pe eme", "las 8:00 p.m."},
      {"las tres", std::nullopt},
      {"las tres y cuarto u t c más dos", "las 3:15 UTC+2"},
      {"las nueve a eme u t c menos cinco", "las 9:00 a.m. UTC-5"},
      {"tres y media de la tarde", "3:30 p.m."},
      {"tres y cuarto", std::nullopt},
      {"las tres y setenta", std::nullopt},
      {"las tres con diez", "las 3:10"},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(time_tagger::parse(c.spoken), c.written) << c.spoken;
}

// Hours past 24 and minutes of 60 or more give nothing, while 24 itself passes.
TEST(ItnEsTime, WritesNoImpossibleClockValue) {
  const std::vector<ItnCase> cases{
      {"las treinta y cuarto", std::nullopt},
      {"las veinticinco y diez", std::nullopt},
      {"las cuarenta veinte", std::nullopt},
      {"las treinta pe eme", std::nullopt},
      {"treinta y media de la tarde", std::nullopt},
      {"cinco para las treinta", std::nullopt},
      {"setenta para las tres", std::nullopt},
      {"las tres menos setenta", std::nullopt},
      {"las veinticuatro y cuarto", "las 24:15"},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(time_tagger::parse(c.spoken), c.written) << c.spoken;
}

// format_time drops :00 when there is neither meridian nor zone, pads minutes to two digits and
// appends each suffix after a space.
TEST(ItnEsTime, FormatsAndReadsItsParts) {
  EXPECT_EQ(time_tagger::format_time("las", 3, 0, std::nullopt, std::nullopt), "las 3");
  EXPECT_EQ(time_tagger::format_time("las", 3, 0, "p.m.", "UTC+1"), "las 3:00 p.m. UTC+1");
  EXPECT_EQ(time_tagger::format_time("la", 1, 5, std::nullopt, std::nullopt), "la 1:05");
  EXPECT_EQ(time_tagger::parse_hour_word(" una "), 1);
  EXPECT_EQ(time_tagger::parse_hour_word("cero"), 0);
  EXPECT_EQ(time_tagger::parse_minutes_before("un cuarto"), 15);
  EXPECT_EQ(time_tagger::parse_minutes_before("media"), 30);
  EXPECT_EQ(time_tagger::parse_minutes_before("foo"), std::nullopt);
}

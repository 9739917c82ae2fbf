/*
 * Checks the French time tagger on times written with a colon or an h in either case. Hour 0 reads
 * minuit, hour 12 reads midi, and the minutes follow as a number. Spaces, minute 60 or hour 24
 * give std::nullopt.
 */
#include "textnorm/src/tn/fr/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace fr = textnorm::tn::fr;

TEST(FrenchTimeTagger, ReadsClockTimes) {
  // A zero minute is left unsaid, so "12h" and "12:00" both give midi alone.
  const std::vector<TaggerCase> cases{
      {"14:30", "quatorze heures trente"},
      {"20h05", "vingt heures cinq"},
      {"20H05", "vingt heures cinq"},
      {"12h", "midi"},
      {"0h05", "minuit cinq"},
      {"1h", "un heures"},
      {"0:00", "minuit"},
      {"12:00", "midi"},
      {"0:05", "minuit cinq"},
      {"12:30", "midi trente"},
      {"14 h 30", std::nullopt},
      {"23:60", std::nullopt},
      {"24h", std::nullopt},
      {"", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(fr::time::parse(c.input), c.spoken) << c.input;
}

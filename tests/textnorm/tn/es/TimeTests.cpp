/*
 * Checks the Spanish time tagger on colon clock times, with special words for midnight and noon
 * and "en punto" for other full hours.
 */
#include "textnorm/src/tn/es/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace es = textnorm::tn::es;

TEST(SpanishTimeTagger, ReadsClockTimes) {
  // Hours run from 0 to 24, minutes need two digits, and forms with "h" are refused.
  const std::vector<TaggerCase> cases{
      {"14:30", "catorce treinta"},
      {"8:00", "ocho en punto"},
      {"0:00", "medianoche"},
      {"12:00", "mediodia"},
      {"0:05", "cero cinco"},
      {"23:59", "veintitres cincuenta y nueve"},
      {"14 h", std::nullopt},
      {"20h05", std::nullopt},
      {"24:00", "veinticuatro en punto"},
      // One-digit minutes make a score or a ratio, not a time.
      {"2:1", std::nullopt},
      {"16:9", std::nullopt},
      {"25:00", std::nullopt},
      {"", std::nullopt},
  };
  // A failing case prints its input through the streamed message.
  for (const TaggerCase& c : cases) EXPECT_EQ(es::time::parse(c.input), c.spoken) << c.input;
}

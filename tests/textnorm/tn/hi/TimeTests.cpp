/*
 * Checks the Hindi time tagger on colon times and on hour words. A zero minute reads baje, and
 * other minutes read baj kar followed by minat. The word minat may be left out of the input.
 */
#include "textnorm/src/tn/hi/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace hi = textnorm::tn::hi;

TEST(HindiTimeTagger, ReadsClockTimes) {
  // The first letter of the hour word may be upper case (Baje), but spacing must match, so bajkar
  // fails. Hour 24, minute 75 and trailing words give std::nullopt.
  const std::vector<TaggerCase> cases{
      {"14:30", "chaudah baj kar tees minat"},
      {"0:00", "shunya baje"},
      {"12:00", "baarah baje"},
      {"5 baje", "paanch baje"},
      {"5 baj kar 30 minat", "paanch baj kar tees minat"},
      {"5 baj kar 30", "paanch baj kar tees minat"},
      {"5 Baje", "paanch baje"},
      {"5 bajkar 30", std::nullopt},
      {"5 baj kar 75 minat", std::nullopt},
      {"5 baj kar", std::nullopt},
      {"5 baje abhi", std::nullopt},
      {"abc baje", std::nullopt},
      {"24 baje", std::nullopt},
      {"", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(hi::time::parse(c.input), c.spoken) << c.input;
}

/*
 * Checks the English time tagger, which turns clock times with optional seconds, meridiem and zone
 * into words or refuses them, and its helpers for reading an unsigned number and spelling an hour
 * and minute.
 */
#include "textnorm/src/tn/en/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace en = textnorm::tn::en;

TEST(TimeTagger, ReadsClockTimesWithMeridiemAndZone) {
  // Refusals here mark the limits: hours 0 to 23 with a colon, two-digit minutes and seconds right
  // after the colon, at most three fields, and a meridiem needed before a dotted time or a bare
  // hour counts.
  const std::vector<TaggerCase> cases{
      {"3:45", "three forty five"},
      {"3:00", "three o'clock"},
      {"3:00 pm", "three PM"},
      {"15:30", "fifteen thirty"},
      {"00:05", "zero oh five"},
      {"23:59", "twenty three fifty nine"},
      {"12:00 PM", "twelve PM"},
      {"1:02:03", "one hour two minutes and three seconds"},
      {"10:00:00", "ten hours zero minutes and zero seconds"},
      {"3.30pm", "three thirty PM"},
      {"3.5 pm", "three oh five PM"},
      {"7 pm", "seven PM"},
      {"13 pm", "thirteen PM"},
      {"10:30 a.m. est", "ten thirty AM EST"},
      {"10:30 a.m. EST", "ten thirty AM EST"},
      {"3pm pst", "three PM PST"},
      {"9:05 GMT", "nine oh five GMT"},
      {"9:00 utc", "nine o'clock UTC"},
      {"7", std::nullopt},
      {"3.30", std::nullopt},
      {"24:00", std::nullopt},
      {"5:60", std::nullopt},
      {"a.m.", std::nullopt},
      {"1:2:3:4", std::nullopt},
      // Minutes and seconds of a clock have two digits: "3:2" is a ratio.
      {"3:2", std::nullopt},
      // Minutes stand right after the colon.
      {"3: 1", std::nullopt},
      {"3: 15", std::nullopt},
      {"1:02:3", std::nullopt},
      {"3:", std::nullopt},
      {":30", std::nullopt},
      {"-3:30", std::nullopt},
      {"3 :30", "three thirty"},
      {"4294967296:00", std::nullopt},
  };
  // Streaming the input makes a failing case name itself in the gtest output.
  for (const TaggerCase& c : cases) EXPECT_EQ(en::time::parse(c.input), c.spoken) << c.input;
}

TEST(TimeTagger, HelpersReadHoursAndMinutes) {
  // Blanks around the digits are accepted, but a plus sign is not.
  EXPECT_EQ(en::time::parse_u32(" 42 "), 42u);
  // 4294967295 is the largest unsigned 32-bit value, so one more, as in the next check, must fail
  // rather than wrap.
  EXPECT_EQ(en::time::parse_u32("4294967295"), 4294967295u);
  EXPECT_FALSE(en::time::parse_u32("4294967296"));
  EXPECT_FALSE(en::time::parse_u32("+1"));
  // The third argument decides whether zero minutes add "o'clock"; nonzero minutes under ten get
  // "oh", so 3 and 5 become "three oh five".
  EXPECT_EQ(en::time::spell_hour_minute(3, 0, true), "three o'clock");
  EXPECT_EQ(en::time::spell_hour_minute(3, 0, false), "three");
  EXPECT_EQ(en::time::spell_hour_minute(3, 5, true), "three oh five");
}

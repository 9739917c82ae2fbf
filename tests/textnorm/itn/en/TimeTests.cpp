#include "textnorm/src/itn/en/Taggers.h"
#include "tests/textnorm/itn/en/ItnCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace time_tagger = textnorm::itn::en::time;

TEST(ItnTimeTagger, WritesClockTimes) {
  const std::vector<ItnCase> cases{
      {"five thirty pm", "05:30 p.m."},
      {"five thirty AM", "05:30 A.M."},
      {"five thirty PM", "05:30 P.M."},
      {"five Pm", "05:00 p.m."},
      {"five thirty p m", "05:30 p.m."},
      {"seven in the morning", "07:00 a.m."},
      {"three in the afternoon", "03:00 p.m."},
      {"nine in the evening", "09:00 p.m."},
      {"five pm gmt", "05:00 p.m. gmt"},
      {"five pm G M T", "05:00 p.m. GMT"},
      {"five PM EST", "05:00 P.M. EST"},
      {"five pm EST", "05:00 p.m. EST"},
      {"gmt", std::nullopt},
      {"quarter past five", "05:15"},
      {"half past ten", "10:30"},
      {"half past twelve am", "12:30 a.m."},
      {"quarter to one", "12:45"},
      {"quarter to five", "04:45"},
      {"ten to one", "12:50"},
      {"ten to five", "04:50"},
      {"twenty minutes to five", "04:40"},
      {"meet at ten to five pm", "meet at 04:50 p.m."},
      {"five o'clock", "05:00"},
      {"five oclock", "05:00"},
      {"five", std::nullopt},
      {"five pm", "05:00 p.m."},
      {"thirteen pm", "13:00 p.m."},
      {"twenty five pm", std::nullopt},
      {"five thirty", "05:30"},
      {"ten thirty", std::nullopt},
      {"ten thirty pm", "10:30 p.m."},
      {"ten oh five", "10:05"},
      {"twelve fifteen pm", "12:15 p.m."},
      {"five thirty five", "05:35"},
      {"five oh fifteen", std::nullopt},
      {"thirteen thirty", std::nullopt},
      {"", std::nullopt},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(time_tagger::parse(c.spoken), c.written) << c.spoken;
}

TEST(ItnTimeTagger, WritesNoImpossibleClockHourOrMinute) {
  const std::vector<ItnCase> cases{
      {"quarter past twenty five", std::nullopt},
      {"half past ninety", std::nullopt},
      {"twenty five o'clock", std::nullopt},
      {"quarter to twenty five", std::nullopt},
      {"quarter to zero", std::nullopt},
      {"ten to zero", std::nullopt},
      {"seventy to five", std::nullopt},
      {"zero to five", std::nullopt},
      {"twenty four o'clock", "24:00"},
      {"quarter past zero", "00:15"},
      {"twenty five pm", std::nullopt},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(time_tagger::parse(c.spoken), c.written) << c.spoken;
}

TEST(ItnTimeTagger, FormatsFieldsWithTwoDigits) {
  EXPECT_EQ(time_tagger::format_time(5, 30, "p.m.", "est"), "05:30 p.m. est");
  EXPECT_EQ(time_tagger::format_time(12, 5, "", ""), "12:05");
  EXPECT_EQ(time_tagger::format_time(7, 0, "", "GMT"), "07:00 GMT");
}

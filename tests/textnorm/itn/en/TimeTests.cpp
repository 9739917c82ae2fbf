/*
 * Tests the English time tagger: parse turns a spoken clock time into HH:MM, keeping any am/pm
 * marker and time zone in the case they were said, format_time pads the fields, and
 * parse_in_sentence uses the word after a span to decide whether a bare hour and minutes is a
 * time. Rows with std::nullopt are phrases the tagger must refuse.
 */
#include "textnorm/src/itn/en/Taggers.h"
#include "tests/textnorm/itn/en/ItnCase.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace time_tagger = textnorm::itn::en::time;

TEST(ItnTimeTagger, WritesClockTimes) {
  // Worked examples: "quarter to one" is one o'clock less 15 minutes, 12:45, going back to twelve
  // rather than zero; "twenty five pm" is refused while "thirteen pm" gives 13:00. "seven past
  // nine" is refused but "seven minutes past nine" gives 09:07, and "five oh fifteen" refuses a
  // two-digit minute after "oh".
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
      {"ten past nine", "09:10"},
      {"twenty five past six pm", "06:25 p.m."},
      {"seven minutes past nine", "09:07"},
      {"seven past nine", std::nullopt},
      {"ten past thirty", std::nullopt},
      {"meet at ten to five pm", "meet at 04:50 p.m."},
      {"five o'clock", "05:00"},
      {"five oclock", "05:00"},
      {"five", std::nullopt},
      {"five pm", "05:00 p.m."},
      {"thirteen pm", "13:00 p.m."},
      {"twenty five pm", std::nullopt},
      {"five thirty", "05:30"},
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
  // Hours run from 0 to 24 and offsets must be real minutes: "quarter past zero" is 00:15 and
  // "twenty four o'clock" 24:00, but "quarter to zero" would fall before midnight and is refused,
  // as is "seventy to five".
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
  // Hour and minute are padded to two digits; the marker and the zone each follow after one space,
  // and only when they are not empty.
  EXPECT_EQ(time_tagger::format_time(5, 30, "p.m.", "est"), "05:30 p.m. est");
  EXPECT_EQ(time_tagger::format_time(12, 5, "", ""), "12:05");
  EXPECT_EQ(time_tagger::format_time(7, 0, "", "GMT"), "07:00 GMT");
}

// An hour and its minutes read alike for every hour; minutes are said as
// clocks say them.
TEST(ItnTimeTagger, ReadsEveryHourAlike) {
  // A bare pair reads as hour then minutes only when the second word is a clock minute: "ten sixty
  // six" has no minute 66, and "five five" is refused. "twenty five to six" is six o'clock less 25
  // minutes, 05:35, while "one to ten" and "nine to five" are refused.
  const std::vector<ItnCase> cases{
      {"two fifty", "02:50"},
      {"nine eleven", "09:11"},
      {"ten thirty", "10:30"},
      {"eleven fifteen", "11:15"},
      {"twelve fifteen", "12:15"},
      {"ten sixty six", std::nullopt},
      {"five five", std::nullopt},
      {"ten to five", "04:50"},
      {"twenty five to six", "05:35"},
      {"one to ten", std::nullopt},
      {"nine to five", std::nullopt},
      {"one minute to ten", "09:59"},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(time_tagger::parse(c.spoken), c.written) << c.spoken;
}

// A word before a time that says it is one stays as spoken, and so does
// the word between the two ends of a span of time.
TEST(ItnTimeTagger, ReadsTimesAfterTheirCues) {
  // The cue keeps the case it was said in ("At"). A "from ... to" or "between ... and" span is
  // written when an end carries minutes or am/pm, but "from nine to five" alone is refused.
  const std::vector<ItnCase> cases{
      {"at ten thirty", "at 10:30"},
      {"At two fifty", "At 02:50"},
      {"by ten to five", "by 04:50"},
      {"until half past ten", "until 10:30"},
      {"from nine fifteen to ten thirty", "from 09:15 to 10:30"},
      {"between ten thirty and eleven", "between 10:30 and 11:00"},
      {"from nine am to five pm", "from 09:00 a.m. to 05:00 p.m."},
      {"from nine to five", std::nullopt},
      {"between two and three", std::nullopt},
      {"from ten to five", std::nullopt},
      {"at five", std::nullopt},
      {"at home", std::nullopt},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(time_tagger::parse(c.spoken), c.written) << c.spoken;
}

// In a sentence a bare hour and minutes is as often a count: it is a time
// after a cue or before a word of time, never before an amount's unit.
TEST(ItnTimeTagger, ReadsABareHourAndMinutesInASentenceOnlyWhereTheWordsSaySo) {
  struct Case {
    std::string span;
    std::string following;
    std::optional<std::string> written;
  };
  // The second field is the word after the span: "tomorrow" makes "ten thirty" a time, while
  // "dollars" or "minutes" marks an amount and refuses even after "at". A marker or "quarter past"
  // is read as a time with nothing following.
  const std::vector<Case> cases{
      {"ten thirty", "", std::nullopt},
      {"two fifty", "people", std::nullopt},
      {"ten to five", "", std::nullopt},
      {"ten thirty", "tomorrow", "10:30"},
      {"at ten thirty", "", "at 10:30"},
      {"at two fifty", "dollars", std::nullopt},
      {"five to ten", "minutes", std::nullopt},
      {"ten thirty pm", "", "10:30 p.m."},
      {"quarter past five", "", "05:15"},
      {"twenty minutes to five", "", "04:40"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(time_tagger::parse_in_sentence(c.span, c.following), c.written) << c.span << " | " << c.following;
  }
}

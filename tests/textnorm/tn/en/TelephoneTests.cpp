#include "textnorm/src/tn/en/SentenceContext.h"
#include "textnorm/src/tn/en/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace en = textnorm::tn::en;

TEST(TelephoneTagger, ReadsDigitGroupsAndVanityNumbers) {
  const std::vector<TaggerCase> cases{
      {"(555) 123-4567", "five five five, one two three, four five six seven"},
      {"+44 20 7946 0958", "plus four four, two zero, seven nine four six, zero nine five eight"},
      {"555-123-4567", "five five five, one two three, four five six seven"},
      {"555.123.4567", "five five five, one two three, four five six seven"},
      {"1-800-555-1234", "one, eight zero zero, five five five, one two three four"},
      // Two groups with no country or area code: a number to call only where
      // words before them ask for one, so not on their own.
      {"555.1234", std::nullopt},
      {"123-4567", std::nullopt},
      {"555 1234", std::nullopt},
      {"150-1999", std::nullopt},
      {"100-1000", std::nullopt},
      // One point is a decimal's unless it parts three digits from four;
      // brackets hold an area code of three digits, not a span of years.
      {"3.141592653589793", std::nullopt},
      {"0.000000005", std::nullopt},
      {"3.1415927", std::nullopt},
      {"(1955-2011)", std::nullopt},
      {"(1785 - 1859)", std::nullopt},
      {"(5551) 123-4567", std::nullopt},
      {"+1 (555) 123-4567", "plus one, five five five, one two three, four five six seven"},
      {"1-800-FLOWERS", "one, eight hundred, FLOWERS"},
      {"1-800-GO-FAST", "one, eight hundred, GO FAST"},
      {"FLOWERS-1-800", "FLOWERS one, eight hundred"},
      {"5551234567", std::nullopt},
      {"12-3456", std::nullopt},
      {"555 123 4567 ext 9", std::nullopt},
      {"1-800-flowers", std::nullopt},
      {"1-800-FLOW3RS", std::nullopt},
      {"", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(en::telephone::parse(c.input), c.spoken) << c.input;
}

TEST(TelephoneTagger, SplitPhoneGroupsEndsGroupsOnlyAtSeparators) {
  EXPECT_EQ(en::telephone::split_phone_groups("(555)  12+3-4"), (std::vector<std::string>{"555", "123", "4"}));
  EXPECT_TRUE(en::telephone::split_phone_groups("--").empty());
}

// The words before a number that ask for a telephone number, and the
// neighbours that ask for none.
TEST(TelephoneTagger, WordsThatAskForANumberAreCallingWordsOrANamedNumber) {
  using en::telephone::Cue;
  struct Case {
    std::vector<std::string_view> preceding;
    Cue cue;
  };
  const std::vector<Case> cases{
      {{"Call"}, Cue::calling},
      {{"please", "dial"}, Cue::calling},
      {{"Tel"}, Cue::calling},
      {{"call", "me", "at"}, Cue::calling},
      {{"Call", "us", "now", "on"}, Cue::calling},
      {{"call", "the", "office", "at"}, Cue::calling},
      {{"reach", "us", "at"}, Cue::calling},
      {{"FAX"}, Cue::calling},
      {{"My", "number", "is"}, Cue::naming},
      {{"Phone", ":"}, Cue::naming},
      {{"her", "phone", ","}, Cue::naming},
      {{"people", ","}, Cue::none},
      {{}, Cue::none},
      {{"About"}, Cue::none},
      {{"at"}, Cue::none},
      {{"reach"}, Cue::none},
      {{"prices", "reach"}, Cue::none},
      {{"number"}, Cue::none},
      {{"the", "number", "of", "people", "is"}, Cue::none},
      {{"call", "all", "the", "people", "at"}, Cue::none},
      {{"call", "me", "now", "at", "the", "office", "on"}, Cue::none},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (std::string_view word : c.preceding) joined += std::string(word) + " ";
    EXPECT_EQ(en::telephone::cue_before(c.preceding), c.cue) << joined;
  }
}

TEST(TelephoneTagger, ANumberAskedForIsReadDigitByDigitRoundEndsAndServiceNumbersToo) {
  using en::telephone::Cue;
  struct Case {
    std::string input;
    Cue cue;
    std::optional<std::string> spoken;
  };
  const std::vector<Case> cases{
      {"800-1000", Cue::calling, "eight zero zero, one zero zero zero"},
      {"800-1000", Cue::naming, "eight zero zero, one zero zero zero"},
      {"555-1234", Cue::calling, "five five five, one two three four"},
      {"555.1234", Cue::naming, "five five five, one two three four"},
      {"911", Cue::calling, "nine one one"},
      {"999", Cue::calling, "nine nine nine"},
      {"112", Cue::calling, "one one two"},
      {"000", Cue::calling, "zero zero zero"},
      {"1-800-FLOWERS", Cue::calling, "one, eight hundred, FLOWERS"},
      // Round three digits are a count ("Call 100 people"), three digits
      // after a naming word a price or a count ("The phone is 499 euros"),
      // and other numbers no telephone number.
      {"100", Cue::calling, std::nullopt},
      {"150", Cue::calling, std::nullopt},
      {"499", Cue::naming, std::nullopt},
      {"5", Cue::calling, std::nullopt},
      {"1234", Cue::calling, std::nullopt},
      {"91 1", Cue::calling, std::nullopt},
      {"", Cue::calling, std::nullopt},
      // Nothing asked for.
      {"800-1000", Cue::none, std::nullopt},
      {"911", Cue::none, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(en::telephone::parse_cued(c.input, c.cue), c.spoken) << c.input;
}

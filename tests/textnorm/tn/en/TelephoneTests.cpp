#include "textnorm/src/tn/en/SentenceContext.h"
#include "textnorm/src/tn/en/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace en = textnorm::tn::en;

TEST(TelephoneTagger, ReadsDigitGroupsAndVanityNumbers) {
  const std::vector<TaggerCase> cases{
      {"(555) 123-4567", "five five five, one two three, four five six seven"},
      {"+44 20 7946 0958", "plus four four, two zero, seven nine four six, zero nine five eight"},
      {"555.1234", "five five five, one two three four"},
      {"123-4567", "one two three, four five six seven"},
      {"555-1000", "five five five, one zero zero zero"},
      // Both ends round: a range of counts.
      {"100-1000", std::nullopt},
      {"250-1500", std::nullopt},
      {"500-1000", std::nullopt},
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
  struct Case {
    std::vector<std::string_view> preceding;
    bool cued;
  };
  const std::vector<Case> cases{
      {{"Call"}, true},
      {{"please", "dial"}, true},
      {{"Tel"}, true},
      {{"call", "me", "at"}, true},
      {{"Call", "us", "now", "on"}, true},
      {{"call", "the", "office", "at"}, true},
      {{"reach", "us", "at"}, true},
      {{"My", "number", "is"}, true},
      {{"Phone", ":"}, true},
      {{"FAX"}, true},
      {{}, false},
      {{"About"}, false},
      {{"at"}, false},
      {{"reach"}, false},
      {{"prices", "reach"}, false},
      {{"number"}, false},
      {{"the", "number", "of", "people", "is"}, false},
      {{"call", "all", "the", "people", "at"}, false},
      {{"call", "me", "now", "at", "the", "office", "on"}, false},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (std::string_view word : c.preceding) joined += std::string(word) + " ";
    EXPECT_EQ(en::telephone::follows_cue(c.preceding), c.cued) << joined;
  }
}

TEST(TelephoneTagger, ANumberAskedForIsReadDigitByDigitRoundEndsAndServiceNumbersToo) {
  const std::vector<TaggerCase> cases{
      {"800-1000", "eight zero zero, one zero zero zero"},
      {"555-1234", "five five five, one two three four"},
      {"911", "nine one one"},
      {"999", "nine nine nine"},
      {"112", "one one two"},
      {"000", "zero zero zero"},
      {"1-800-FLOWERS", "one, eight hundred, FLOWERS"},
      // Round three digits are a count ("Call 100 people"), and other
      // numbers no telephone number.
      {"100", std::nullopt},
      {"150", std::nullopt},
      {"5", std::nullopt},
      {"1234", std::nullopt},
      {"91 1", std::nullopt},
      {"", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(en::telephone::parse_cued(c.input), c.spoken) << c.input;
}

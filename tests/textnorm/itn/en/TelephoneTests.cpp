/*
 * Exercises the English telephone tagger's parse on spoken phrases, expecting either the written
 * number or std::nullopt when the words have no telephone, dotted, social security number or
 * spelled-code shape. Also calls the helper that expands "double" and "triple" and the scale-word
 * check directly.
 */
#include "textnorm/src/itn/en/Taggers.h"
#include "tests/textnorm/itn/en/ItnCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace telephone = textnorm::itn::en::telephone;

TEST(ItnTelephoneTagger, WritesTelephoneNumbers) {
  // Grouping follows the digit count: seven digits give 3-4, ten give 3-3-4, and eleven starting
  // with one give "1 " plus 3-3-4; "double one" counts as two digits. A comma or a scale phrase
  // such as "eight hundred" between the digits makes the whole phrase refused.
  const std::vector<ItnCase> cases{
      {"five five five one two three four", "555-1234"},
      {"call me at five five five one two three four", "call me at 555-1234"},
      {"Call five five five one two three four now", "Call 555-1234 now"},
      {"nine one one", "911"},
      {"one two", std::nullopt},
      {"five five five double one two three", "555-1123"},
      {"five five five one two three four five six seven", "555-123-4567"},
      {"one five five five one two three four five six seven", "1 555-123-4567"},
      {"one two three four five six seven eight nine zero one two", "123 4567 8 9012"},
      {"plus forty four two zero seven nine four six zero nine five eight", "+44 207-946-0958"},
      {"plus one five five five one two three four five six seven", "+15 551-234567"},
      {"plus one", std::nullopt},
      {"one eight hundred five five five one two one two", std::nullopt},
      {"five five five, one two three four", std::nullopt},
      {"one point five", std::nullopt},
      {"hello world", std::nullopt},
      {"", std::nullopt},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(telephone::parse(c.spoken), c.written) << c.spoken;
}

// Digits no telephone number has, or number words with other words between
// them, are some other number.
TEST(ItnTelephoneTagger, RefusesNumbersOfNoTelephoneShape) {
  const std::vector<ItnCase> cases{
      {"meet me at ten thirty", std::nullopt},
      {"ten thirty", std::nullopt},
      {"twenty twenty", std::nullopt},
      {"nine eleven", std::nullopt},
      {"double five triple three", std::nullopt},
      {"five five five five", std::nullopt},
      {"plus one two three", std::nullopt},
      {"five five five and one two three four", std::nullopt},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(telephone::parse(c.spoken), c.written) << c.spoken;
}

TEST(ItnTelephoneTagger, WritesDottedGroupsAndSocialSecurityNumbers) {
  const std::vector<ItnCase> cases{
      {"one nine two dot one six eight dot one dot one", "192.168.1.1"},
      {"three dot one four", "3.14"},
      {"ten dot double five dot twenty five dot one", "10.55.25.1"},
      {"one dot hello", std::nullopt},
      {"dot one", std::nullopt},
      {"ssn one two three four five six seven eight nine", "ssn is 123-45-6789"},
      {"ssn is one two three four five six seven eight nine one", "ssn is 123-45-6789"},
      {"My SSN is one two three four five six seven eight nine", "my SSN is 123-45-6789"},
      {"ssn one two three", std::nullopt},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(telephone::parse(c.spoken), c.written) << c.spoken;
}

TEST(ItnTelephoneTagger, WritesSpelledCodes) {
  // Letters said apart join into a code; GTX and USB come out capitalised, and number words after
  // a code read as pairs, "ten eighty" being 1080. "x" between two numbers writes a resolution
  // with no spaces.
  const std::vector<ItnCase> cases{
      // "rtx" is not one of the abbreviations written in capitals.
      {"r t x forty ninety", "rtx 4090"},
      {"g t x ten eighty", "GTX 1080"},
      {"nineteen twenty x ten eighty", "1920x1080"},
      {"a b c one two three", "abc 123"},
      {"one a two b", "1a2b"},
      {"u s b three", "USB 3"},
      {"model b twenty five", "model b 25"},
      // A lone letter away from the numbers is a word, not a code's.
      {"I have twenty two cats", std::nullopt},
      {"a cat and twenty dogs", std::nullopt},
      {"a fifty fifty chance", std::nullopt},
      {"a twenty dollar bill", std::nullopt},
      {"a b twenty", "ab 20"},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(telephone::parse(c.spoken), c.written) << c.spoken;
}

TEST(ItnTelephoneTagger, ReadsDigitSequencesWithDoublesAndTriples) {
  // A multiplier repeats the digits of the number after it, so "double twelve" is 1212, and
  // "double" with nothing after it is refused.
  EXPECT_EQ(telephone::parse_digit_sequence_with_double("double five"), "55");
  EXPECT_EQ(telephone::parse_digit_sequence_with_double("triple oh"), "000");
  EXPECT_EQ(telephone::parse_digit_sequence_with_double("double twelve"), "1212");
  EXPECT_EQ(telephone::parse_digit_sequence_with_double("twenty five one"), "251");
  EXPECT_EQ(telephone::parse_digit_sequence_with_double("double"), std::nullopt);
  EXPECT_EQ(telephone::parse_digit_sequence_with_double("call at"), std::nullopt);
  // "lakh" counts as a scale word, while the plural "hundreds" does not.
  EXPECT_TRUE(telephone::has_scale_words("one lakh"));
  EXPECT_FALSE(telephone::has_scale_words("hundreds"));
}

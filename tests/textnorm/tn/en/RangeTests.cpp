/*
 * Checks range::parse on two ends joined by a hyphen, a plus or an x, and checks
 * parse_after_between, which joins the ends with "and".
 */
#include "textnorm/src/tn/en/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace en = textnorm::tn::en;

TEST(RangeTagger, ReadsRangesOfNumbersAmountsTimesMeasuresAndDates) {
  // Each end is read by the tagger for its own kind, such as amount, time, decade or year. A unit
  // after the second end covers both ends, and a currency sign must be written on both, so "$5-10"
  // is refused. Plain numbers keep the hyphen between them, and a four-digit year followed by two
  // digits reads the second end as a short year.
  const std::vector<TaggerCase> cases{
      {"mid-1990s", "mid nineteen nineties"},
      {"mid-", std::nullopt},
      {"mid-xyz", std::nullopt},
      {"2+3", "two plus three"},
      {"2 x 4", "two x four"},
      {"$5-$10", "five dollars to ten dollars"},
      {"$5-10", std::nullopt},
      {"3:00-4:30", "three o'clock to four thirty"},
      {"5-10 km", "five to ten kilometers"},
      {"1980s-1990s", "nineteen eighties to nineteen nineties"},
      {"'80s-'90s", "eighties to nineties"},
      {"1990-2000", "nineteen ninety to two thousand"},
      {"2010-15", "twenty ten to fifteen"},
      {"5-10", "five - ten"},
      {"100-200", "one hundred - two hundred"},
      // Three digits and four are two numbers, round or not: a number to
      // call only where words before it ask for one.
      {"555-1234", "five hundred and fifty five - one thousand two hundred and thirty four"},
      {"150-1999", "one hundred and fifty - one thousand nine hundred and ninety nine"},
      {"100-1000", "one hundred - one thousand"},
      {"250-1500", "two hundred and fifty - one thousand five hundred"},
      {"555-12345", "five hundred and fifty five - one two three four five"},
      {"1+", std::nullopt},
      {"+5", std::nullopt},
      {"5-", std::nullopt},
      {"-5-10", std::nullopt},
      {"a+b", std::nullopt},
      {"a-b", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(en::range::parse(c.input), c.spoken) << c.input;
}

// With "between" before the span, the same ends are joined by "and" instead of "to" or a hyphen. A
// single value, a missing end and non-numbers are still refused.
TEST(RangeTagger, AfterBetweenTheEndsAreJoinedByAnd) {
  const std::vector<TaggerCase> cases{
      {"20-30", "twenty and thirty"},
      {"100-1000", "one hundred and one thousand"},
      {"$5-$10", "five dollars and ten dollars"},
      {"5-10 km", "five and ten kilometers"},
      {"1990-2000", "nineteen ninety and two thousand"},
      {"20", std::nullopt},
      {"5-", std::nullopt},
      {"a-b", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(en::range::parse_after_between(c.input), c.spoken) << c.input;
}

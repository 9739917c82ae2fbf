/*
 * Checks the Hindi address pass. A slash, "बटा" or a hyphen word between two digit groups becomes
 * / or - with no blanks. A separator without a digit group on both sides, and a comma, stay as
 * spoken.
 */
#include "tests/textnorm/itn/hi/PassCase.h"
#include "textnorm/src/itn/hi/Passes.h"

#include <gtest/gtest.h>

namespace address = textnorm::itn::hi::address;

TEST(ItnHiAddress, JoinsDigitGroupsWithTheirSeparators) {
  const std::vector<PassCase> cases{
      {"१२ / ३४", "१२/३४"},
      {"१२ बटा ३४", "१२/३४"},
      {"४५ हाइफ़न ६", "४५-६"},
      {"४५ हाइफन ६", "४५-६"},
      {"४५ - ६", "४५-६"},
      {"१२ / गली", "१२ / गली"},
      {"१२ / ३४, गली", "१२/३४, गली"},
      {"१२, ३४", "१२, ३४"},
      {"मकान १२ / ३४ - ५ में", "मकान १२/३४-५ में"},
      // Two digit words in a row are two numbers, not one.
      {"९ ८ ७", "९ ८ ७"},
      {"२ ३ दिन", "२ ३ दिन"},
      {"१२ / ३४ ५", "१२/३४ ५"},
      {"१२ /", "१२ /"},
      {"/ १२", "/ १२"},
  };
  for (const PassCase& c : cases) EXPECT_EQ(address::process(c.in), c.out) << c.in;
}

/*
 * Checks the English street address reader. It needs a house number, a street name and an
 * abbreviated street type. A city and a state may follow after commas.
 */
#include "textnorm/src/tn/en/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace en = textnorm::tn::en;

// Numbers up to three digits pair off ("123" gives "one twenty three"), but a zero tens digit
// spells each digit ("105" gives "one zero five"). Only upper-case direction letters and state
// codes expand, so "n" and "Il" stay as written. A five-digit ZIP is spelled digit by digit, while
// a ZIP+4 is kept as digits. A trailing full stop, a missing comma before the city, or a number
// past 4294967295 is refused.
TEST(AddressTagger, ReadsStreetAddresses) {
  const std::vector<TaggerCase> cases{
      {"123 N Main St, Springfield, IL 62704",
       "one twenty three North Main Street, Springfield, Illinois six two seven zero four"},
      {"1600 Pennsylvania Ave", "sixteen hundred Pennsylvania Avenue"},
      {"12 5th Ave", "twelve fifth Avenue"},
      {"5 Elm Way", "five Elm Way"},
      {"221 B Baker St", "two twenty one B Baker Street"},
      {"123 Main St", "one twenty three Main Street"},
      {"123 main st", "one twenty three main Street"},
      {"123 n Main St", "one twenty three n Main Street"},
      {"105 Main St", "one zero five Main Street"},
      {"123 Main St, Springfield, Il", "one twenty three Main Street, Springfield, Il"},
      {"123 Main St, , IL", "one twenty three Main Street,, Illinois"},
      {"1 Main St, NY 62704-1234", "one Main Street, New York 62704-1234"},
      {"123 N", std::nullopt},
      {"123 Main", std::nullopt},
      {"Main St", std::nullopt},
      {"12a Main St", std::nullopt},
      {"10 Downing Street", std::nullopt},
      {"123 Main St.", std::nullopt},
      {"123 Main St Springfield", std::nullopt},
      // The street's type follows a name, never the number itself.
      {"1962 Dr", std::nullopt},
      {"12 St", std::nullopt},
      {"12 N St", std::nullopt},
      {"12 Oak Dr", "twelve Oak Drive"},
      {"123 Main, St", std::nullopt},
      {"4294967296 Main St", std::nullopt},
      {"", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(en::address::parse(c.input), c.spoken) << c.input;
}

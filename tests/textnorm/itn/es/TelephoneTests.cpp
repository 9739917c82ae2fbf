/*
 * Checks the Spanish telephone tagger: spoken digits, tens and triple a digit are joined and
 * grouped with hyphens, más adds a plus and a country-code group, and extensión appends ext. and a
 * number.
 */
#include "textnorm/src/itn/es/Taggers.h"
#include "tests/textnorm/itn/en/ItnCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace telephone = textnorm::itn::es::telephone;

TEST(ItnEsTelephone, GroupsSpokenDigits) {
  const std::vector<ItnCase> cases{
      {"seis cinco cuatro tres dos uno cero", "654-3210"},
      {"nueve uno dos tres cuatro cinco seis siete ocho", "912-345-678"},
      {"seis cinco cuatro triple tres dos uno", "6543-3321"},
      {"treinta y cuatro doce", "3412"},
      {"más treinta y cuatro nueve uno dos tres cuatro cinco seis siete ocho", "+34-912-345-678"},
      {"más uno dos tres", "+1-23"},
      {"seis cinco cuatro tres dos uno cero extensión veinte", "654-3210 ext. 20"},
      {"nueve uno dos tres cuatro cinco seis siete ocho nueve", "912-345-6789"},
      {"cinco cien", std::nullopt},
      {"cinco", std::nullopt},
      {"más", std::nullopt},
      {"cinco gatos", std::nullopt},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(telephone::parse(c.spoken), c.written) << c.spoken;
  // single_digit reads only the words for 0 to 9, with una as 1. format_phone_number leaves five
  // digits ungrouped.
  EXPECT_EQ(telephone::single_digit("una"), 1);
  EXPECT_EQ(telephone::single_digit("diez"), std::nullopt);
  EXPECT_EQ(telephone::format_phone_number("12345"), "12345");
}

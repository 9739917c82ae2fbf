/*
 * Checks French phone-number reading: parse writes digits, two-digit numbers and "double"/"triple"
 * repeats as one digit string in pairs, and parse_single_digit reads one digit word.
 */
#include "textnorm/src/itn/fr/Taggers.h"
#include "tests/textnorm/itn/en/ItnCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace telephone = textnorm::itn::fr::telephone;

// Six digits is the least that is written, and five give nothing. An odd last digit stands alone.
// The nine digits of "six douze…" get a leading 0. "cent", or a repeat word with no digit after
// it, gives nothing.
TEST(ItnFrTelephone, WritesDigitPairs) {
  const std::vector<ItnCase> cases{
      {"zéro un vingt-trois quarante-cinq soixante-sept quatre-vingt-neuf", "01 23 45 67 89"},
      {"zéro six douze trente-quatre cinquante-six soixante-dix-huit", "06 12 34 56 78"},
      {"six douze trente-quatre cinquante-six soixante-dix-huit", "06 12 34 56 78"},
      {"double cinq un deux trois quatre", "55 12 34"},
      {"triple zéro un deux trois", "00 01 23"},
      {"un deux trois quatre cinq six sept", "12 34 56 7"},
      {"un deux trois", std::nullopt},
      {"un deux trois quatre cinq", std::nullopt},
      {"zéro six cent", std::nullopt},
      {"double un deux trois quatre cinq six", "11 23 45 6"},
      {"double", std::nullopt},
      {"double bonjour un deux trois quatre", std::nullopt},
      {"", std::nullopt},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(telephone::parse(c.spoken), c.written) << c.spoken;
}

TEST(ItnFrTelephone, ReadsSingleDigits) {
  EXPECT_EQ(telephone::parse_single_digit("zéro"), 0);
  // Feminine "une" counts as 1, but matching is case-sensitive, so "Neuf" gives nothing.
  EXPECT_EQ(telephone::parse_single_digit("une"), 1);
  EXPECT_EQ(telephone::parse_single_digit("neuf"), 9);
  EXPECT_EQ(telephone::parse_single_digit("dix"), std::nullopt);
  EXPECT_EQ(telephone::parse_single_digit("Neuf"), std::nullopt);
}

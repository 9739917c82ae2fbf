/*
 * Checks the Hindi telephone tagger, which reads each digit of a group in turn and separates
 * groups with commas. A plus sign and a dash also split groups, and a non-ASCII first group gives
 * std::nullopt. spell_digit_group_hi is also called directly.
 */
#include "textnorm/src/tn/hi/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace hi = textnorm::tn::hi;

TEST(HindiTelephoneTagger, SpeaksTheWritersDigitGroups) {
  const std::vector<TaggerCase> cases{
      {"98765 43210", "nau aath saat chhah paanch, chaar teen do ek shunya"},
      {"+91 98765-43210", "plus nau ek, nau aath saat chhah paanch, chaar teen do ek shunya"},
      {"\xE0\xA5\xAF\xE0\xA5\xAE 1234567", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(hi::telephone::parse(c.input), c.spoken) << c.input;
}

TEST(HindiTelephoneTagger, SpellsAGroupDigitByDigit) {
  EXPECT_EQ(hi::telephone::spell_digit_group_hi("905"), "nau shunya paanch");
  // A group with no digits spells as an empty string rather than failing.
  EXPECT_EQ(hi::telephone::spell_digit_group_hi("-"), "");
}

/*
 * Checks the Hindi telephone pass. Separate spoken or written digits, or a plus sign with a
 * country code, are joined into one Devanagari number. Runs that are too short, a bare plus with
 * one code, and capitalised English words stay as they are.
 */
#include "tests/textnorm/itn/hi/PassCase.h"
#include "textnorm/src/itn/hi/Passes.h"

#include <gtest/gtest.h>

namespace telephone = textnorm::itn::hi::telephone;

TEST(ItnHiTelephone, JoinsRunsOfDigits) {
  const std::vector<PassCase> cases{
      {"प्लस ९१ ९८७६५ ४३२१०", "+९१ ९८७६५४३२१०"},
      {"+ ९१९८७६५४३२१०", "+९१ ९८७६५४३२१०"},
      {"plus ९ १ २ ३", "+९१ २३"},
      {"प्लस ९ १", "प्लस ९ १"},
      {"९ ८ ७ ६", "९८७६"},
      {"९ ८ ७", "९ ८ ७"},
      {"nine eight seven six", "९८७६"},
      {"nine eight seven", "nine eight seven"},
      {"Nine eight seven six", "Nine eight seven six"},
      {"फोन ९८ ७६ ५४ पर", "फोन ९८७६५४ पर"},
      {"९८ 76", "९८ 76"},
  };
  for (const PassCase& c : cases) EXPECT_EQ(telephone::process(c.in), c.out) << c.in;
  // English digit words match only in lower case, so Zero gives nothing.
  EXPECT_EQ(telephone::english_digit_to_devanagari("zero"), "०");
  EXPECT_EQ(telephone::english_digit_to_devanagari("Zero"), std::nullopt);
  EXPECT_EQ(telephone::try_concat_devanagari_digits(wordsOf("१२ ३"), 0), std::nullopt);
}

/*
 * Checks the German number speller on fixed values from zero to both 64-bit extremes. It also
 * covers its unsigned, three-digit-group and two-digit helpers, the shared every-value property
 * check, and the digit speller.
 */
#include "textnorm/src/tn/de/NumberWords.h"
#include "tests/textnorm/tn/NumberWordsChecks.h"

#include <gtest/gtest.h>

#include <vector>

namespace de = textnorm::tn::de;

TEST(GermanNumberWords, SpellsValuesOfEveryMagnitude) {
  // Below a million, parts join into one word, except that a nonzero hundreds part after tausend
  // starts a new word (1100, 2300), while tens and ones stay attached (1001, 2050). From million
  // up, each scale word stands alone, with eine for one and a plural otherwise. The minimum ends
  // in acht because its magnitude is one more than the maximum.
  const std::vector<std::pair<std::int64_t, std::string>> cases{
      {0, "null"},
      {1, "eins"},
      {12, "zwoelf"},
      {17, "siebzehn"},
      {21, "einundzwanzig"},
      {30, "dreissig"},
      {99, "neunundneunzig"},
      {100, "einhundert"},
      {101, "einhunderteins"},
      {121, "einhunderteinundzwanzig"},
      {999, "neunhundertneunundneunzig"},
      {1000, "eintausend"},
      {1001, "eintausendeins"},
      {1100, "eintausend einhundert"},
      {2050, "zweitausendfuenfzig"},
      {2300, "zweitausend dreihundert"},
      {21000, "einundzwanzigtausend"},
      {101000, "einhunderteinstausend"},
      {1000001, "eine million eins"},
      {101000000, "einhunderteins millionen"},
      {2500000000, "zwei milliarden fuenfhundert millionen"},
      {1000000000000, "eine billion"},
      {-5, "minus fuenf"},
      // Past the billions: billiarde and trillion.
      {1000000000000000, "eine billiarde"},
      {3000000000000000, "drei billiarden"},
      {1000000000000000000, "eine trillion"},
      {std::numeric_limits<std::int64_t>::max(),
       "neun trillionen zweihundertdreiundzwanzig billiarden dreihundertzweiundsiebzig billionen sechsunddreissig "
       "milliarden achthundertvierundfuenfzig millionen siebenhundertfuenfundsiebzigtausend achthundertsieben"},
      {std::numeric_limits<std::int64_t>::min(),
       "minus neun trillionen zweihundertdreiundzwanzig billiarden dreihundertzweiundsiebzig billionen "
       "sechsunddreissig milliarden achthundertvierundfuenfzig millionen siebenhundertfuenfundsiebzigtausend "
       "achthundertacht"},
  };
  for (const auto& [value, words] : cases) EXPECT_EQ(de::number_to_words(value), words) << value;
  // The unsigned speller gives an empty string for 0, where number_to_words gives "null".
  EXPECT_EQ(de::unsigned_to_words(0), "");
  // 18446744073709551615 is the largest 64-bit unsigned value, beyond the signed range, so the top
  // is spelled on the unsigned path alone.
  EXPECT_EQ(de::unsigned_to_words(18446744073709551615ULL),
            "achtzehn trillionen vierhundertsechsundvierzig billiarden siebenhundertvierundvierzig billionen "
            "dreiundsiebzig milliarden siebenhundertneun millionen fuenfhunderteinundfuenfzigtausend "
            "sechshundertfuenfzehn");
}

TEST(GermanNumberWords, GroupAndTwoDigitSpellers) {
  // A zero group spells as empty, like unsigned_to_words(0).
  EXPECT_EQ(de::chunk_to_words(0), "");
  EXPECT_EQ(de::chunk_to_words(700), "siebenhundert");
  // A lone one is "eins", not the "ein" used inside einundzwanzig or eintausend.
  EXPECT_EQ(de::two_digit_to_words(1), "eins");
  EXPECT_EQ(de::two_digit_to_words(31), "einunddreissig");
  EXPECT_EQ(de::two_digit_to_words(70), "siebzig");
}

TEST(GermanNumberWords, EveryValueHasLowerCaseWords) { expect_words_for_every_value(de::number_to_words); }

TEST(GermanNumberWords, SpellsAsciiDigitsOnly) {
  // Non-digits, the comma included, are skipped rather than spoken.
  EXPECT_EQ(de::spell_digits("12,5"), "eins zwei fuenf");
  EXPECT_EQ(de::spell_digits("abc"), "");
  expect_one_word_per_digit(de::spell_digits, "null eins zwei drei vier fuenf sechs sieben acht neun");
}

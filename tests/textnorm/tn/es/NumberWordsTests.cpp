/*
 * Checks the Spanish number speller across magnitudes and at both ends of the 64-bit range, its
 * unsigned and three-digit helpers, and the digit speller.
 */
#include "textnorm/src/tn/es/NumberWords.h"
#include "tests/textnorm/tn/NumberWordsChecks.h"

#include <gtest/gtest.h>

#include <vector>

namespace es = textnorm::tn::es;

TEST(SpanishNumberWords, SpellsValuesOfEveryMagnitude) {
  // From a thousand on, counts of millions and billions take "mil" instead of a larger scale word,
  // so 10^9 is "mil millones".
  const std::vector<std::pair<std::int64_t, std::string>> cases{
      {0, "cero"},
      {15, "quince"},
      {21, "veintiuno"},
      {31, "treinta y uno"},
      {100, "cien"},
      {101, "ciento uno"},
      {115, "ciento quince"},
      {232, "doscientos treinta y dos"},
      {1000, "mil"},
      {1001, "mil uno"},
      {21000, "veintiuno mil"},
      {100000, "cien mil"},
      {101000, "ciento uno mil"},
      {1000000, "un millon"},
      {21000000, "veintiuno millones"},
      {999999999, "novecientos noventa y nueve millones novecientos noventa y nueve mil novecientos noventa y nueve"},
      {2000000000005, "dos billones cinco"},
      {-5, "menos cinco"},
      // Counts of millones and billones of a thousand and more are said with "mil".
      {1000000000, "mil millones"},
      {2500000000, "dos mil quinientos millones"},
      {1000000000000000, "mil billones"},
      {1000000000000000000, "un trillon"},
      {std::numeric_limits<std::int64_t>::max(),
       "nueve trillones doscientos veintitres mil trescientos setenta y dos billones treinta y seis mil "
       "ochocientos cincuenta y cuatro millones setecientos setenta y cinco mil ochocientos siete"},
      {std::numeric_limits<std::int64_t>::min(),
       "menos nueve trillones doscientos veintitres mil trescientos setenta y dos billones treinta y seis mil "
       "ochocientos cincuenta y cuatro millones setecientos setenta y cinco mil ochocientos ocho"},
  };
  // Structured bindings pull each value and its expected words from the pair.
  for (const auto& [value, words] : cases) EXPECT_EQ(es::number_to_words(value), words) << value;
  // Zero gives an empty string from the unsigned and chunk helpers; only number_to_words says
  // "cero".
  EXPECT_EQ(es::unsigned_to_words(0), "");
  EXPECT_EQ(es::chunk_to_words(0), "");
  // 199 is the largest value a single chunk holds here: hundreds, tens and "y" units together.
  EXPECT_EQ(es::chunk_to_words(199), "ciento noventa y nueve");
}

// The shared check gets the speller itself and applies its own test to every value it covers.
TEST(SpanishNumberWords, EveryValueHasLowerCaseWords) { expect_words_for_every_value(es::number_to_words); }

TEST(SpanishNumberWords, SpellsAsciiDigitsOnly) {
  // Only the digits are spoken; the sign and the point add no words.
  EXPECT_EQ(es::spell_digits("-0.07"), "cero cero siete");
  // The expected words for 0 to 9 are given in order, one per digit.
  expect_one_word_per_digit(es::spell_digits, "cero uno dos tres cuatro cinco seis siete ocho nueve");
}

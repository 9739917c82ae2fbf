/*
 * Checks the English number-word helpers: single groups, the plain reading, the reading with
 * "and", digit spelling, integer parsing and ordinals. The plain reading is compared with ICU's
 * English spell-out at every power of ten and on random values, so ICU serves as the reference
 * wherever it spells.
 */
#include "textnorm/src/tn/en/NumberWords.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>
#include <unicode/rbnf.h>
#include <unicode/unistr.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace en = textnorm::tn::en;

namespace {

// ICU's English spell-out, the reference reading, with hyphens as blanks.
std::string icuSpellOut(std::int64_t n) {
  // Both the status and the format are static, so the formatter is built once, on the first call.
  // Later calls check the same status left by that construction.
  static UErrorCode status = U_ZERO_ERROR;
  static const icu::RuleBasedNumberFormat format(icu::URBNF_SPELLOUT, icu::Locale::getEnglish(), status);
  EXPECT_TRUE(U_SUCCESS(status));
  icu::UnicodeString spoken;
  // The cast selects ICU's 64-bit format overload, so large values are not narrowed.
  format.format(static_cast<int64_t>(n), spoken);
  std::string out;
  spoken.toUTF8String(out);
  // ICU joins tens and units with a hyphen ("forty-two"), and the helpers separate words with
  // blanks, so the hyphens are replaced before the two readings are compared.
  for (char& c : out) {
    if (c == '-') c = ' ';
  }
  return out;
}

}  // namespace

TEST(NumberWords, ChunkToWordsReadsOneGroup) {
  EXPECT_EQ(en::chunk_to_words(0), "");
  EXPECT_EQ(en::chunk_to_words(42), "forty two");
  EXPECT_EQ(en::chunk_to_words(105), "one hundred five");
  EXPECT_EQ(en::chunk_to_words(110), "one hundred ten");
  // A group is not limited to three digits: 1999 is read as nineteen hundreds plus ninety nine,
  // and 1000 as ten hundreds.
  EXPECT_EQ(en::chunk_to_words(1999), "nineteen hundred ninety nine");
  EXPECT_EQ(en::chunk_to_words(1000), "ten hundred");
}

TEST(NumberWords, PlainReadingExamples) {
  EXPECT_EQ(en::number_to_words(0), "zero");
  EXPECT_EQ(en::number_to_words(1), "one");
  EXPECT_EQ(en::number_to_words(-1), "minus one");
  EXPECT_EQ(en::number_to_words(1105), "one thousand one hundred five");
  EXPECT_EQ(en::number_to_words(101000), "one hundred one thousand");
  EXPECT_EQ(en::number_to_words(12345), "twelve thousand three hundred forty five");
  EXPECT_EQ(en::number_to_words(1000000), "one million");
  // The magnitude of the minimum is one more than the maximum, so the two readings differ only in
  // their last word.
  EXPECT_EQ(en::number_to_words(std::numeric_limits<std::int64_t>::min()),
            "minus nine quintillion two hundred twenty three quadrillion three hundred seventy two trillion thirty "
            "six billion eight hundred fifty four million seven hundred seventy five thousand eight hundred eight");
  EXPECT_EQ(en::number_to_words(std::numeric_limits<std::int64_t>::max()),
            "nine quintillion two hundred twenty three quadrillion three hundred seventy two trillion thirty six "
            "billion eight hundred fifty four million seven hundred seventy five thousand eight hundred seven");
}

TEST(NumberWords, PlainReadingMatchesIcuAtPowersOfTen) {
  std::int64_t power = 1;
  // The exponent runs from 0 to 17, so power goes from 1 to 10^17; the final step to 10^18 still
  // fits in int64 and is never tested.
  for (int exponent = 0; exponent < 18; ++exponent, power *= 10) {
    EXPECT_EQ(en::number_to_words(power), icuSpellOut(power)) << power;
    EXPECT_EQ(en::number_to_words(-power), icuSpellOut(-power)) << -power;
  }
}

TEST(NumberWords, PlainReadingMatchesIcuOnRandomValues) {
  // The fixed seed makes every run draw the same 3000 values.
  std::mt19937_64 random(47);
  for (int i = 0; i < 3000; ++i) {
    // Magnitudes spread over every length below 10^18, where ICU still spells.
    std::uniform_int_distribution<int> digits(1, 18);
    std::int64_t limit = 1;
    // A draw d gives a limit of 10^d, so n has at most d digits; for d = 18 the bounds of plus or
    // minus (10^18 - 1) fit in int64.
    for (int d = digits(random); d > 0; --d) limit *= 10;
    std::uniform_int_distribution<std::int64_t> value(-(limit - 1), limit - 1);
    const std::int64_t n = value(random);
    // ASSERT stops at the first mismatch instead of reporting up to 3000 failures.
    ASSERT_EQ(en::number_to_words(n), icuSpellOut(n)) << n;
  }
}

TEST(NumberWords, ReadingWithAndPutsItOnlyInTheLastGroup) {
  // The "and" comes only inside the last group, after its hundreds: 110 gets one, 100 and 1001 get
  // none, and 101000 has no small last group.
  EXPECT_EQ(en::number_to_words_and(0), "zero");
  EXPECT_EQ(en::number_to_words_and(100), "one hundred");
  EXPECT_EQ(en::number_to_words_and(110), "one hundred and ten");
  EXPECT_EQ(en::number_to_words_and(1001), "one thousand one");
  EXPECT_EQ(en::number_to_words_and(1105), "one thousand one hundred and five");
  EXPECT_EQ(en::number_to_words_and(12345), "twelve thousand three hundred and forty five");
  EXPECT_EQ(en::number_to_words_and(101000), "one hundred one thousand");
  EXPECT_EQ(en::number_to_words_and(1000100), "one million one hundred");
  // The value 1234 * 10^18 overflows int64, so the unsigned 128-bit overload is used; a top group
  // above 999 is read in hundreds, as chunk_to_words reads 1999.
  EXPECT_EQ(en::number_to_words_and(static_cast<unsigned __int128>(1234) * 1'000'000'000'000'000'000ULL),
            "twelve hundred thirty four quintillion");
}

TEST(NumberWords, SpellDigitsKeepsOnlyDigits) {
  EXPECT_EQ(en::spell_digits("007"), "zero zero seven");
  EXPECT_EQ(en::spell_digits("a1-2"), "one two");
  EXPECT_EQ(en::spell_digits("none"), "");
}

TEST(NumberWords, IntegerParseRefusesWhatTheReadersRefuse) {
  // One leading sign is accepted and the full int64 range parses, including the minimum. The value
  // 2^63, a leading blank, two signs, a lone sign and the empty string are refused.
  EXPECT_EQ(en::parse_integer("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(en::parse_integer("+42"), 42);
  EXPECT_FALSE(en::parse_integer("9223372036854775808"));
  EXPECT_FALSE(en::parse_integer(" 5"));
  EXPECT_FALSE(en::parse_integer("+-5"));
  EXPECT_FALSE(en::parse_integer("-"));
  EXPECT_FALSE(en::parse_integer(""));
  // The value 2^128 is one past the largest unsigned 128-bit value, so it is refused while 2^128 -
  // 1 is accepted.
  EXPECT_FALSE(en::parse_digits_u128("340282366920938463463374607431768211456"));
  EXPECT_TRUE(en::parse_digits_u128("340282366920938463463374607431768211455"));
}

TEST(NumberWords, CardinalToOrdinal) {
  // Only the last word turns ordinal, and a text of blanks alone comes back unchanged.
  EXPECT_EQ(en::ordinal::cardinal_to_ordinal("twenty one"), "twenty first");
  EXPECT_EQ(en::ordinal::cardinal_to_ordinal("one hundred"), "one hundredth");
  EXPECT_EQ(en::ordinal::cardinal_to_ordinal("zero"), "zeroth");
  EXPECT_EQ(en::ordinal::cardinal_to_ordinal("one quintillion"), "one quintillionth");
  EXPECT_EQ(en::ordinal::cardinal_to_ordinal("one   hundred"), "one hundredth");
  EXPECT_EQ(en::ordinal::cardinal_to_ordinal("one   quintillion"), "one   quintillionth");
  EXPECT_EQ(en::ordinal::cardinal_to_ordinal("  "), "  ");
  EXPECT_EQ(en::ordinal::number_to_ordinal_words(12), "twelfth");
}

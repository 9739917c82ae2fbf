/*
 * Tests the German money tagger with a table of currency signs, codes and scale words, and with
 * 400 random amounts in German notation written before or after the euro sign. Two decimal digits
 * split into a main unit and cents, while more digits are spoken as a decimal. A written-out scale
 * word must be lower case, but the abbreviations Mio. and Mrd. are accepted.
 */
#include "textnorm/src/tn/de/NumberWords.h"
#include "textnorm/src/tn/de/Taggers.h"
#include "tests/textnorm/tn/WrittenAmounts.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace de = textnorm::tn::de;

TEST(GermanMoneyTagger, SpeaksAmountsWithSignsCodesAndScales) {
  // A single fraction digit counts as tenths: 12,5 EUR is twelve euro and fifty cent.
  const std::vector<TaggerCase> cases{
      {"5,50 \u20AC", "fuenf euro und fuenfzig cent"},
      {"\u20AC1", "ein euro"},
      {"\u20AC0", "null euro"},
      {"\u20AC0,01", "eins cent"},
      {"\u00A32,01", "zwei pfund und eins penny"},
      {"\u00A32,02", "zwei pfund und zwei pence"},
      {"$21", "einundzwanzig dollar"},
      {"\u00A5100", "einhundert yen"},
      {"\u20AC2,5 millionen", "zwei komma fuenf millionen euro"},
      {"\u20AC3 milliarden", "drei milliarden euro"},
      {"\u20AC1 million", "eins million euro"},
      {"$4 tausend", "vier tausend dollar"},
      {"1.000 \u20AC", "eintausend euro"},
      {"$1.000.000", "eine million dollar"},
      {"12,5 EUR", "zwoelf euro und fuenfzig cent"},
      {"\u20AC5 Millionen", std::nullopt},
      {"-5 \u20AC", "minus fuenf euro"},
      {"--5 \u20AC", std::nullopt},
      {"5,- \u20AC", "fuenf euro"},
      {"5,-- EUR", "fuenf euro"},
      {",- \u20AC", std::nullopt},
      {"3 $", "drei dollar"},
      {"5 \u00A3", "fuenf pfund"},
      // More than two digits after the mark are no cents.
      {"12,999 \u20AC", "zwoelf komma neun neun neun euro"},
      {"1,5 Mio. \u20AC", "eins komma fuenf millionen euro"},
      {"1 Mio. \u20AC", "eine million euro"},
      {"2 Mrd. EUR", "zwei milliarden euro"},
      {"2 Mrd.\u20AC", "zwei milliarden euro"},
      {"2Mrd. \u20AC", std::nullopt},
      {"5 Euro", std::nullopt},
      {"25.000 Euro", std::nullopt},
      // With cents the word is the currency's, and the cents are said so.
      {"2,50 Euro", "zwei euro und fuenfzig cent"},
      {"3.99 Dollar", "drei dollar und neunundneunzig cent"},
      {"2,50Euro", std::nullopt},
      {"2,50 Euros", std::nullopt},
      {"\u20AC", std::nullopt},
      {"", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(de::money::parse(c.input), c.spoken) << c.input;
}

TEST(GermanMoneyTagger, RandomAmountsAreSpokenAtTheirWrittenValue) {
  // Seed 50 and the same random_amount calls give the same first 400 amounts as the measure test.
  std::mt19937_64 random(50);
  const AmountNotation notation{".", ","};
  for (int i = 0; i < 400; ++i) {
    const RandomAmount amount = random_amount(random, notation);
    const std::string text = i % 2 == 0 ? amount.written + " \u20AC" : "\u20AC" + amount.written;
    const std::optional<std::string> spoken = de::money::parse(text);
    ASSERT_TRUE(spoken) << text;
    // One digit is tenths, so "5" gives 50; two digits are read as they stand, so "05" gives 5; no
    // fraction gives 0.
    const std::int64_t minor = amount.fraction.size() == 1 ? 10 * (amount.fraction[0] - '0')
                               : amount.fraction.empty() ? 0
                                                         : std::stoll(amount.fraction);
    // Only wholes above 1 are checked at the start: a whole of 1 is spoken "ein euro", and a zero
    // whole with cents leaves the euro out, as in "eins cent".
    if (amount.whole > 1) {
      EXPECT_TRUE(spoken->starts_with(de::number_to_words(amount.whole) + " euro")) << text;
    }
    if (minor != 0) {
      // A minor amount of 1 ends in "eins cent", which number_to_words(1) also gives, so every
      // nonzero minor amount can be checked this way.
      EXPECT_TRUE(spoken->ends_with(de::number_to_words(minor) + " cent")) << text;
    }
  }
}

/*
 * Checks the Hindi money tagger on a rupee sign, Rs or Rs., and codes such as INR and EUR. A comma
 * groups digits, either the Indian way or in thousands, and a point marks the decimal. A fixed
 * table is followed by a seeded random run over both placements of the currency.
 */
#include "textnorm/src/tn/hi/NumberWords.h"
#include "textnorm/src/tn/hi/Taggers.h"
#include "tests/textnorm/tn/WrittenAmounts.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace hi = textnorm::tn::hi;

TEST(HindiMoneyTagger, SpeaksAmountsWithSignsCodesAndScales) {
  // Two decimals become paise or cents, so 2.01 dollars gives ek cent. A scale word after a
  // decimal keeps the dashmlav reading and puts the currency last.
  const std::vector<TaggerCase> cases{
      {"\u20B95", "paanch rupaye"},
      {"Rs. 1", "ek rupaya"},
      {"Rs.500", "paanch sau rupaye"},
      {"Rs 500", "paanch sau rupaye"},
      {"\u20B92.50", "do rupaye aur pachaas paise"},
      {"0.01 INR", "ek paisa"},
      {"0 \u20B9", "shunya rupaye"},
      {"5 EUR", "paanch euro"},
      {"$2.01", "do dollar aur ek cent"},
      {"\u20B92.5 lakh", "do dashmlav paanch lakh rupaye"},
      {"\u20B93 crore", "teen crore rupaye"},
      {"\u20B925 hazaar", "pachchees hazaar rupaye"},
      // The comma groups digits, the Indian way or in thousands.
      {"\u20B91,00,000", "ek lakh rupaye"},
      {"\u20B91,000,000", "das lakh rupaye"},
      {"1,5 \u20AC", std::nullopt},
      {"\u20B91,0000", std::nullopt},
      {"Rs.", std::nullopt},
      {"\u20B9", std::nullopt},
      {"-5 \u20B9", std::nullopt},
      {"", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(hi::money::parse(c.input), c.spoken) << c.input;
}

TEST(HindiMoneyTagger, RandomAmountsAreSpokenAtTheirWrittenValue) {
  std::mt19937_64 random(50);
  const AmountNotation notation{",", ".", true};
  for (int i = 0; i < 600; ++i) {
    const RandomAmount amount = random_amount(random, notation);
    // Even rounds put the sign after the amount with a space, odd rounds write Rs. before it.
    const std::string text = i % 2 == 0 ? amount.written + " \u20B9" : "Rs. " + amount.written;
    const std::optional<std::string> spoken = hi::money::parse(text);
    ASSERT_TRUE(spoken) << text;
    // One decimal digit counts as tens of paise, so "5" gives 50; two digits are read as they
    // stand.
    const std::int64_t minor = amount.fraction.size() == 1 ? 10 * (amount.fraction[0] - '0')
                               : amount.fraction.empty() ? 0
                                                         : std::stoll(amount.fraction);
    // Only above one, since one is said rupaya and a zero whole part is dropped, as "0.01 INR"
    // reads ek paisa.
    if (amount.whole > 1) {
      EXPECT_TRUE(spoken->starts_with(hi::number_to_words(amount.whole) + " rupaye")) << text;
    }
    if (minor != 0) {
      // "pais" matches both paisa and paise.
      EXPECT_NE(spoken->find(hi::number_to_words(minor) + " pais"), std::string::npos) << text;
    }
  }
}

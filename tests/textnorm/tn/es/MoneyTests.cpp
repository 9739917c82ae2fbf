/*
 * Checks the Spanish money tagger on currency signs, codes, cents and scale words, its helpers for
 * shortening "uno" and formatting amounts, and random amounts in two thousands notations.
 */
#include "textnorm/src/tn/es/NumberWords.h"
#include "textnorm/src/tn/es/Taggers.h"
#include "tests/textnorm/tn/WrittenAmounts.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace es = textnorm::tn::es;

TEST(SpanishMoneyTagger, SpeaksAmountsWithSignsCodesAndScales) {
  // Two fraction digits become cents, while three or more are read as a decimal before the
  // currency; a trailing mark or a bare sign, code or number is refused.
  const std::vector<TaggerCase> cases{
      {"$5", "cinco dolares"},
      {"$1", "un dolar"},
      {"\u00A31", "una libra"},
      {"\u00A321", "veintiuno libras"},
      {"\u20AC21", "veintiun euros"},
      {"\u20AC31", "treinta y un euros"},
      {"\u00A5101", "ciento un yenes"},
      {"\u20AC0", "cero euros"},
      {"\u20AC0,01", "un centimo"},
      {"\u20AC0,5", "cincuenta centimos"},
      {"5,50 \u20AC", "cinco euros con cincuenta centimos"},
      // More decimals than cents are said as a decimal: none is dropped.
      {"5,505 \u20AC", "cinco coma cinco cero cinco euros"},
      {"$1.50", "un dolar con cincuenta centavos"},
      {"1.234,56 \u20AC", "mil doscientos treinta y cuatro euros con cincuenta y seis centimos"},
      // Full stops and blanks before groups of three digits group thousands.
      {"$1.000.000", "un millon dolares"},
      {"1.000 \u20AC", "mil euros"},
      {"\u20AC1 000", "mil euros"},
      {"\u20AC 5", "cinco euros"},
      {"5 EUR", "cinco euros"},
      {"  5EUR ", "cinco euros"},
      {"\u20AC2,5 millones", "dos coma cinco millones de euros"},
      {"\u20AC3 mil millones", "tres mil millones de euros"},
      {"\u20AC5 millones", "cinco millones de euros"},
      {"\u20AC1 millon", "uno millon de euros"},
      {"$2mil", "dos mil de dolares"},
      // Refused: a code in lower case, letters, signs, a mark read neither
      // way, a scale word in capitals, a bare sign, too many digits.
      {"5 eur", std::nullopt},
      {"\u20AC5 Millones", std::nullopt},
      {"$5 dolares", std::nullopt},
      {"12 abc \u20AC", std::nullopt},
      {"-5 \u20AC", std::nullopt},
      {"5,-5 \u20AC", std::nullopt},
      {"$1.00.000", std::nullopt},
      {"$1 5", std::nullopt},
      {"\u20AC2, millones", std::nullopt},
      // A final mark belongs to the sentence, not to the amount.
      {"$5,", std::nullopt},
      {"5. \u20AC", std::nullopt},
      {"\u20AC", std::nullopt},
      {"$", std::nullopt},
      {"EUR", std::nullopt},
      {"5", std::nullopt},
      {"", std::nullopt},
      {"$99999999999999999999", std::nullopt},
  };
  // A failing case prints its input through the streamed message.
  for (const TaggerCase& c : cases) EXPECT_EQ(es::money::parse(c.input), c.spoken) << c.input;
}

TEST(SpanishMoneyTagger, ApocopeAndFormatting) {
  // Only a final "uno" is shortened, whether alone, after "y", after "ciento" or joined as in
  // "veintiuno"; other words and the empty string come back unchanged.
  EXPECT_EQ(es::money::apocope_uno("uno"), "un");
  EXPECT_EQ(es::money::apocope_uno("treinta y uno"), "treinta y un");
  EXPECT_EQ(es::money::apocope_uno("ciento uno"), "ciento un");
  EXPECT_EQ(es::money::apocope_uno("veintiuno"), "veintiun");
  EXPECT_EQ(es::money::apocope_uno("dos"), "dos");
  EXPECT_EQ(es::money::apocope_uno(""), "");
  // The fields give the unit and the minor unit in singular and plural; with the last field true,
  // one pound is said "una libra" while the minor unit stays "un penique".
  const es::money::CurrencyWords pound{"libra", "libras", "penique", "peniques", true};
  EXPECT_EQ(es::money::format_currency(1, 1, pound), "una libra con un penique");
  // A zero whole amount drops the main unit and reads only the minor units.
  EXPECT_EQ(es::money::format_currency(0, 21, pound), "veintiun peniques");
  // An empty amount yields no reading rather than zero.
  EXPECT_EQ(es::money::parse_amount("", pound), std::nullopt);
  // One fraction digit counts tens of the minor unit, so ",5" becomes fifty.
  EXPECT_EQ(es::money::parse_amount("2,5", pound), "dos libras con cincuenta peniques");
}

TEST(SpanishMoneyTagger, RandomAmountsAreSpokenAtTheirWrittenValue) {
  // The fixed seed makes the 600 amounts repeat on every run.
  std::mt19937_64 random(50);
  // Both notations use a comma for decimals and differ only in how thousands are grouped; the
  // index alternates between them.
  const std::vector<AmountNotation> notations{{".", ","}, {" ", ","}};
  for (int i = 0; i < 600; ++i) {
    const AmountNotation& notation = notations[static_cast<std::size_t>(i) % notations.size()];
    const RandomAmount amount = random_amount(random, notation);
    // Every third amount puts the euro sign after a blank, the rest put it straight before the
    // number.
    const std::string text = i % 3 == 0 ? amount.written + " \u20AC" : "\u20AC" + amount.written;
    const std::optional<std::string> spoken = es::money::parse(text);
    ASSERT_TRUE(spoken) << text;
    // Expected cents are worked out from the fraction: "5" gives 10 times 5, 50; "07" gives 7;
    // none gives 0.
    const std::int64_t minor = amount.fraction.size() == 1 ? 10 * (amount.fraction[0] - '0')
                               : amount.fraction.empty() ? 0
                                                         : std::stoll(amount.fraction);
    // A zero whole is left unchecked, since an amount such as 0,01 is read with cents only.
    if (amount.whole != 0) {
      EXPECT_NE(spoken->find(es::money::apocope_uno(es::number_to_words(amount.whole))), std::string::npos) << text;
    }
    if (minor != 0) {
      // Cents are shortened like the whole, so 21 must appear as "veintiun centimo".
      EXPECT_NE(spoken->find(es::money::apocope_uno(es::number_to_words(minor)) + " centimo"), std::string::npos)
          << text;
    }
    // A letter inside the amount leaves it unread.
    std::string spoiled = amount.written;
    // The modulus runs over size plus one, so the letter may also land before the first or after
    // the last character.
    spoiled.insert(static_cast<std::size_t>(random() % (spoiled.size() + 1)), "x");
    EXPECT_EQ(es::money::parse("\u20AC" + spoiled), std::nullopt) << spoiled;
  }
}

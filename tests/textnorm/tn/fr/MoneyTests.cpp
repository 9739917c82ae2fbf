/*
 * Checks the French money tagger, which turns an amount with a currency sign or code into spoken
 * words or returns std::nullopt. A fixed table covers decimal marks, digit grouping, scale words
 * and inputs that must be rejected. A seeded random run then feeds amounts in three grouping
 * styles, with the sign before or after. It checks that the whole part and the cents come back as
 * words from fr::number_to_words.
 */
#include "textnorm/src/tn/fr/NumberWords.h"
#include "textnorm/src/tn/fr/Taggers.h"
#include "tests/textnorm/tn/WrittenAmounts.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace fr = textnorm::tn::fr;

TEST(FrenchMoneyTagger, SpeaksAmountsWithSignsCodesAndScales) {
  // A comma is the decimal mark, and a point or a space groups thousands, so "1.000" is a
  // thousand. A single decimal digit counts as tens of cents, so "3,5" gives cinquante centimes. A
  // zero whole part is left unsaid when cents follow.
  const std::vector<TaggerCase> cases{
      {"3,50 \u20AC", "trois euros et cinquante centimes"},
      {"3,5\u20AC", "trois euros et cinquante centimes"},
      {"0,50 EUR", "cinquante centimes"},
      {"1 \u20AC", "un euro"},
      {"\u00A31", "une livre"},
      {"\u00A32,01", "deux livres et un penny"},
      {"$0", "zero dollars"},
      {"0,00 \u20AC", "zero euros"},
      {"\u20AC2 millions", "deux millions de euros"},
      {"$1,5 million", "un virgule cinq million de dollars"},
      {"\u00A53 mille", "trois mille de yens"},
      {"1.000 \u20AC", "mille euros"},
      {"1 000 000 \u20AC", "un million euros"},
      {"1.234,56 \u20AC", "mille deux cent trente-quatre euros et cinquante-six centimes"},
      // More decimals than cents are said as a decimal: none is dropped.
      {"3,999 \u20AC", "trois virgule neuf neuf neuf euros"},
      {"$5 billions", std::nullopt},
      {"-5 \u20AC", std::nullopt},
      {"12 abc \u20AC", std::nullopt},
      {"$ 12 abc", std::nullopt},
      {"5 eur", std::nullopt},
      {"\u20AC", std::nullopt},
      {"3,5\u00E9 \u20AC", std::nullopt},
      {"", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(fr::money::parse(c.input), c.spoken) << c.input;
}

TEST(FrenchMoneyTagger, RandomAmountsAreSpokenAtTheirWrittenValue) {
  // The fixed seed makes every run draw the same 600 amounts, so a failure can be replayed.
  std::mt19937_64 random(50);
  // Three ways of grouping thousands, each with a comma as decimal mark; the loop cycles through
  // them by i modulo 3.
  const std::vector<AmountNotation> notations{{" ", ","}, {".", ","}, {"\u202F", ","}};
  for (int i = 0; i < 600; ++i) {
    const RandomAmount amount = random_amount(random, notations[static_cast<std::size_t>(i) % notations.size()]);
    // Even rounds put the sign after the amount with a space, odd rounds glue it before.
    const std::string text = i % 2 == 0 ? amount.written + " \u20AC" : "\u20AC" + amount.written;
    const std::optional<std::string> spoken = fr::money::parse(text);
    ASSERT_TRUE(spoken) << text;
    // Cents come from the written decimals: one digit is tens of cents, so "5" gives 50; no
    // decimals give 0; two digits are read as written, so "07" gives 7.
    const std::int64_t minor = amount.fraction.size() == 1 ? 10 * (amount.fraction[0] - '0')
                               : amount.fraction.empty() ? 0
                                                         : std::stoll(amount.fraction);
    // Only above one, since one is said in the singular ("un euro") and a zero whole part is
    // dropped when cents follow.
    if (amount.whole > 1) {
      EXPECT_TRUE(spoken->starts_with(fr::number_to_words(amount.whole) + " euros")) << text;
    }
    // Matches "centime" without the plural s, so one centime and several both pass.
    if (minor != 0) {
      EXPECT_NE(spoken->find(fr::number_to_words(minor) + " centime"), std::string::npos) << text;
    }
  }
}

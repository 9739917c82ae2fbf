/*
 * Checks the English money tagger against a table of written amounts and their spoken readings,
 * and checks amount_words on bare integers. Each row pairs an input with the reading parse must
 * give, or with nullopt where parse must refuse the text.
 */
#include "textnorm/src/tn/en/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace en = textnorm::tn::en;

TEST(MoneyTagger, ReadsAmountsWithCentsScalesAndRates) {
  // Cents are read from two digits: "$1.5" reads as fifty cents and "$1.100" as ten cents, while
  // decimals past two that are not zeros switch to a point reading, as in "$1.125". Before a scale
  // word the decimals are spoken digit by digit, so "$2.50 million" keeps its zero. Rows are
  // refused for a sign, a rate other than a time, two rates, grouped digits or a bare fraction
  // before a scale word, and a value too long to hold.
  const std::vector<TaggerCase> cases{
      {"$5.50", "five dollars fifty cents"},
      {"$1", "one dollar"},
      {"$1,005", "one thousand and five dollars"},
      {"$0", "zero dollars"},
      {"\u00A5100", "one hundred yen"},
      {"US$20", "twenty us dollars"},
      {"\u20AC1", "one euro"},
      {"\u00A32.50", "two pounds fifty pence"},
      {"\u00A31.01", "one pound one penny"},
      {"\u20A95000", "five thousand won"},
      {"$1,000,000", "one million dollars"},
      {"$5.00", "five dollars"},
      {"$.50", "fifty cents"},
      {"$0.01", "one cent"},
      {"$0.00", "zero dollars"},
      {"$1.5", "one dollar fifty cents"},
      {"$1.10", "one dollar ten cents"},
      {"$1.100", "one dollar ten cents"},
      {"$1.125", "one point one two five dollars"},
      {"$1.1234", "one point one two three four dollars"},
      {"$1.2.3", "one point two three dollars"},
      {"$5 million", "five million dollars"},
      {"$1 million", "one million dollars"},
      {"$5k", "five thousand dollars"},
      {"$5 K", "five thousand dollars"},
      {"$2.5M", "two point five million dollars"},
      {"$1.5 billion", "one point five billion dollars"},
      {"$2.50 million", "two point five zero million dollars"},
      {"$15/hr", "fifteen dollars per hour"},
      {"$5 / d", "five dollars per day"},
      {"5 dollars", std::nullopt},
      {"USD 5", std::nullopt},
      {"-$5", std::nullopt},
      {"$-5", std::nullopt},
      {"$1,000.5 million", std::nullopt},
      {"$.5 million", std::nullopt},
      {"$5/kg", std::nullopt},
      {"$5/hr/d", std::nullopt},
      {"$", std::nullopt},
      {"$ ,", std::nullopt},
      // A point or comma after the amount closes its sentence or clause; a
      // point alone is no amount; a point with no digit after it no decimals.
      {"$5.50.", "five dollars fifty cents"},
      {"$5.50,", "five dollars fifty cents"},
      {"$1,000.", "one thousand dollars"},
      {"$.", std::nullopt},
      {"$. million", std::nullopt},
      {"$1. million", "one million dollars"},
      {"$99999999999999999999", std::nullopt},
  };
  // Both sides are optionals, so a refusal must match nullopt exactly; streaming the input names
  // the failing row.
  for (const TaggerCase& c : cases) EXPECT_EQ(en::money::parse(c.input), c.spoken) << c.input;
}

// The "and" goes before the last group when that group is below one hundred: 1005 gives "one
// thousand and five", where number_to_words_and(1001) in the number-word tests gives "one thousand
// one".
TEST(MoneyTagger, AmountWordsPutsAndBeforeASmallLastGroup) {
  EXPECT_EQ(en::money::amount_words(0), "zero");
  EXPECT_EQ(en::money::amount_words(-3), "minus three");
  EXPECT_EQ(en::money::amount_words(120), "one hundred and twenty");
  EXPECT_EQ(en::money::amount_words(1250), "one thousand two hundred and fifty");
  EXPECT_EQ(en::money::amount_words(1005), "one thousand and five");
  EXPECT_EQ(en::money::amount_words(2000050), "two million and fifty");
  EXPECT_EQ(en::money::amount_words(3000), "three thousand");
}

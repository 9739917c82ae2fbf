/*
 * Checks French money reading. parse writes the major amount in digits with blank-grouped
 * thousands, then the currency symbol. A minor amount in centimes or pence becomes two decimals
 * after a comma. A scale word followed by "d'" or "de" keeps the scale and the currency as spoken.
 * parse_money_number reads the bare amount.
 */
#include "textnorm/src/itn/fr/Taggers.h"
#include "tests/textnorm/itn/en/ItnCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace money = textnorm::itn::fr::money;

// A minor amount alone goes under a major 0 of its currency: centimes give € and pence give £.
// "cinquante" after "euros" counts as centimes even with no unit. A hundred centimes gives
// nothing.
TEST(ItnFrMoney, WritesAmountsWithTheirSymbols) {
  const std::vector<ItnCase> cases{
      {"un euro", "1 €"},
      {"zéro euro", "0 €"},
      {"trois virgule cinq euros", "3,5 €"},
      {"deux millions euros", "2 000 000 €"},
      {"deux mille livres", "2 000 £"},
      {"vingt francs suisses", "20 CHF"},
      {"un franc suisse", "1 CHF"},
      {"cinq dollars", "5 $"},
      {"Cent Yens", "100 ¥"},
      {"cent wons", "100 ₩"},
      {"trois euros et cinquante centimes", "3,50 €"},
      {"trois euros et cinq centimes", "3,05 €"},
      {"trois euros et un centime", "3,01 €"},
      {"trois euros et cinquante", "3,50 €"},
      {"trois euros cinquante", "3,50 €"},
      {"dix livres et cinquante pence", "10,50 £"},
      {"deux francs suisses et dix centimes", "2,10 CHF"},
      {"cinquante centimes", "0,50 €"},
      {"cinq pence", "0,05 £"},
      {"cent centimes", std::nullopt},
      {"euros", std::nullopt},
      {"bonjour euros", std::nullopt},
      {"bonjour", std::nullopt},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(money::parse(c.spoken), c.written) << c.spoken;
}

// Only the amount becomes digits. Both the straight and the curly apostrophe are kept as spoken,
// and a scale phrase with no number before it gives nothing.
TEST(ItnFrMoney, KeepsScalePhrasesSpokenAfterTheAmount) {
  const std::vector<ItnCase> cases{
      {"deux millions d'euros", "2 millions d'euros"},
      {"un milliard de dollars", "1 milliard de dollars"},
      {"deux virgule cinq millions d'euros", "2,5 millions d'euros"},
      {"deux-millions d’euros", "2 millions d’euros"},
      {"bonjour millions d'euros", std::nullopt},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(money::parse(c.spoken), c.written) << c.spoken;
}

// A minor amount of 100 or more, or a major amount with decimals, would be
// written at another value ("3,150 €", "3,5,50 €"): that currency gives
// nothing.
TEST(ItnFrMoney, NeverWritesAnAmountAtAnotherValue) {
  const std::vector<ItnCase> cases{
      {"trois euros et cent cinquante centimes", std::nullopt},
      {"trois euros et cent cinquante", std::nullopt},
      {"trois euros cent cinquante", std::nullopt},
      {"trois virgule cinq euros cinquante", std::nullopt},
      {"trois virgule cinq euros et dix centimes", std::nullopt},
      {"trois euros et quatre-vingt-dix-neuf centimes", "3,99 €"},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(money::parse(c.spoken), c.written) << c.spoken;
}

TEST(ItnFrMoney, ReadsAmounts) {
  // Blanks around the words are trimmed and case is ignored.
  EXPECT_EQ(money::parse_money_number(" Zéro "), "0");
  // 1234567 is grouped in threes from the right, giving "1 234 567".
  EXPECT_EQ(money::parse_money_number("un million deux cent trente-quatre mille cinq cent soixante-sept"), "1 234 567");
  EXPECT_EQ(money::parse_money_number("trois virgule cinq"), "3,5");
  // Empty input and words that are not a number both give nothing.
  EXPECT_EQ(money::parse_money_number(""), std::nullopt);
  EXPECT_EQ(money::parse_money_number("bonjour"), std::nullopt);
}

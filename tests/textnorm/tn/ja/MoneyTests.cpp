/*
 * Checks the Japanese money tagger with signs before the amount or the en character after it,
 * cents read as sento, and the scale words man and oku. A seeded random run then checks how the
 * spoken amount starts.
 */
#include "textnorm/src/tn/ja/NumberWords.h"
#include "textnorm/src/tn/ja/Taggers.h"
#include "tests/textnorm/tn/WrittenAmounts.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace ja = textnorm::tn::ja;

TEST(JapaneseMoneyTagger, SpeaksAmountsWithSignsAndScales) {
  // A single decimal digit counts as tens of the minor unit, so pondo 2.5 gives go juu pensu. An
  // amount in en drops its decimals, so 0.50 reads zero en.
  const std::vector<TaggerCase> cases{
      {"5\u5186", "go en"},
      {"\u00A55", "go en"},
      {"$3.05", "san doru go sento"},
      {"$0.05", "go sento"},
      {"\u20AC0", "zero yuuro"},
      {"\u00A32.5", "ni pondo go juu pensu"},
      {"0.50\u5186", "zero en"},
      // The comma groups thousands; alone before other digits it is the
      // decimal mark.
      {"1,000\u5186", "sen en"},
      {"$1,5", "ichi doru go juu sento"},
      {"\u00A53oku", "san oku en"},
      {"$1.5man", "ichi ten go man doru"},
      {"5 \u5186", "go en"},
      {"\u5186", std::nullopt},
      {"5\u5186\u3067\u3059", std::nullopt},
      {"$5 doru", std::nullopt},
      {"", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(ja::money::parse(c.input), c.spoken) << c.input;
}

TEST(JapaneseMoneyTagger, RandomAmountsAreSpokenAtTheirWrittenValue) {
  std::mt19937_64 random(50);
  const AmountNotation notation{",", "."};
  for (int i = 0; i < 600; ++i) {
    const RandomAmount amount = random_amount(random, notation);
    // Even rounds write the amount before the character read as en, odd rounds after a dollar
    // sign.
    const std::string text = i % 2 == 0 ? amount.written + "\u5186" : "$" + amount.written;
    const std::optional<std::string> spoken = ja::money::parse(text);
    ASSERT_TRUE(spoken) << text;
    // Zero is skipped because a zero dollar whole part is dropped when cents follow, as $0.05
    // reads go sento.
    if (amount.whole != 0) {
      EXPECT_TRUE(spoken->starts_with(ja::number_to_words(amount.whole) + " ")) << text;
    }
  }
}

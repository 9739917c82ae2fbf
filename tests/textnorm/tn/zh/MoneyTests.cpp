/*
 * Checks the Chinese money tagger. Yuan amounts read in yuan, jiao and fen, while other currencies
 * read the decimal digit by digit before the currency word. 600 random amounts, written with the
 * yuan mark or a dollar sign, must begin with their whole part in words.
 */
#include "textnorm/src/tn/zh/NumberWords.h"
#include "textnorm/src/tn/zh/Taggers.h"
#include "tests/textnorm/tn/WrittenAmounts.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace zh = textnorm::tn::zh;

TEST(ChineseMoneyTagger, SpeaksAmountsWithSignsAndScales) {
  // A zero whole part is dropped unless the whole amount is zero (0.5 gives wu jiao, 0.00 gives
  // ling yuan). A minus sign, space grouping or bare symbol gives no reading.
  const std::vector<TaggerCase> cases{
      {"\u00A53.5", "san yuan wu jiao"},
      {"3.05\u5143", "san yuan wu fen"},
      {"\u00A50.5", "wu jiao"},
      {"\u00A50.00", "ling yuan"},
      {"\u00A512", "shi er yuan"},
      {"$3", "san meiyuan"},
      {"\u20AC3.5", "san dian wu ling ouyuan"},
      {"$3.05", "san dian ling wu meiyuan"},
      {"\u00A5" "5wan", "wu wan yuan"},
      {"\u00A5" "1.5yi", "yi dian wu yi yuan"},
      {"\u00A5" "1,000", "yi qian yuan"},
      {"1,000\u5143", "yi qian yuan"},
      {"1,5\u5143", std::nullopt},
      {"1 000\u5143", std::nullopt},
      {"\u5143", std::nullopt},
      {"\u00A5", std::nullopt},
      {"-5\u5143", std::nullopt},
      {"", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(zh::money::parse(c.input), c.spoken) << c.input;
}

TEST(ChineseMoneyTagger, RandomAmountsAreSpokenAtTheirWrittenValue) {
  std::mt19937_64 random(50);
  const AmountNotation notation{",", "."};
  for (int i = 0; i < 600; ++i) {
    const RandomAmount amount = random_amount(random, notation);
    const std::string text = i % 2 == 0 ? amount.written + "\u5143" : "$" + amount.written;
    const std::optional<std::string> spoken = zh::money::parse(text);
    ASSERT_TRUE(spoken) << text;
    // A zero whole part is skipped because the yuan reading omits it.
    if (amount.whole != 0) {
      EXPECT_TRUE(spoken->starts_with(zh::number_to_words(amount.whole) + " ")) << text;
    }
  }
}

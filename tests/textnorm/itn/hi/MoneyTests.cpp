#include "tests/textnorm/itn/hi/PassCase.h"
#include "textnorm/src/itn/hi/Passes.h"

#include <gtest/gtest.h>

namespace money = textnorm::itn::hi::money;

TEST(ItnHiMoney, WritesAmountsAfterTheirSymbol) {
  const std::vector<PassCase> cases{
      {"पचास रुपये", "₹५०"},
      {"दस डॉलर", "$१०"},
      {"सौ यूरो", "€१००"},
      {"पाँच रुपये पचास पैसे", "₹५.५०"},
      {"पाँच रुपये और पचास पैसे", "₹५.५०"},
      {"पाँच रुपये पाँच पैसे", "₹५.०५"},
      {"पचास पैसे", "p५०"},
      {"दो दशमलव पाँच डॉलर", "$२.५"},
      {"दो हज़ार चीनी युआन", "元२०००"},
      {"दस त्रिनिदाद और टोबैगो डॉलर", "tt$१०"},
      {"सौ कैमन आइलैंड्स डॉलर", "ci$१००"},
      {"दस लीरा", "₺१०"},
      {"रुपये", "रुपये"},
      {"कुछ रुपये", "कुछ रुपये"},
      {"मेरे पास सौ रुपए हैं", "मेरे पास ₹१०० हैं"},
      {"दो दशमलव डॉलर", "दो दशमलव डॉलर"},
      {"सवा सौ रुपये", "₹१२५"},
  };
  for (const PassCase& c : cases) EXPECT_EQ(money::process(c.in), c.out) << c.in;
}

// Paise of 100 or more, or paise after a decimal amount, would write another
// amount ("₹५.१००", "₹२.५.५०"): they stay an amount of their own.
TEST(ItnHiMoney, NeverWritesAnAmountAtAnotherValue) {
  EXPECT_EQ(money::process("पाँच रुपये एक सौ पैसे"), "₹५ p१००");
  EXPECT_EQ(money::process("दो दशमलव पाँच रुपये पचास पैसे"), "₹२.५ p५०");
  EXPECT_EQ(money::process("पाँच रुपये निन्यानवे पैसे"), "₹५.९९");
}

// The name is looked for up to 19 words after the amount's first word.
TEST(ItnHiMoney, FindsTheNameNineteenWordsAfterTheStart) {
  std::string nineteen = "एक";
  for (int i = 0; i < 18; ++i) nineteen += " सौ";  // 100 + 17 × 100
  EXPECT_EQ(money::process(nineteen + " रुपये"), "₹१८००");
  // Twenty words: the name is out of reach from the first; from the second
  // the amount is nineteen words again.
  EXPECT_EQ(money::process("दो " + nineteen + " रुपये"), "दो ₹१८००");
  EXPECT_EQ(money::process("नमस्ते " + nineteen + " रुपये"), "नमस्ते ₹१८००");
}

TEST(ItnHiMoney, ReadsPaise) {
  const std::vector<std::string_view> words = wordsOf("पचास पैसे और");
  const auto paise = money::try_parse_paise(words, 0);
  ASSERT_TRUE(paise.has_value());
  EXPECT_EQ(paise->first, "५०");
  EXPECT_EQ(paise->second, 2u);
  EXPECT_EQ(money::try_parse_paise(words, 1), std::nullopt);
  EXPECT_EQ(money::try_parse_paise(wordsOf("पचास दशमलव पाँच पैसे"), 0), std::nullopt);
  EXPECT_EQ(money::try_parse_paise(wordsOf("पचास"), 0), std::nullopt);
}

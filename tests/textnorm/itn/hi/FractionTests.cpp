/*
 * Checks the Hindi fraction pass: बटा fractions, सही mixed numbers, fraction words such as आधा and
 * modifiers before a number, written in Devanagari digits with a slash.
 */
#include "tests/textnorm/itn/hi/PassCase.h"
#include "textnorm/src/itn/hi/Passes.h"

#include <gtest/gtest.h>

namespace fraction = textnorm::itn::hi::fraction;

TEST(ItnHiFraction, RewritesSpokenFractions) {
  // A modifier before a scale word or a time word such as बजे or घंटे stays spoken. So does a
  // fraction word followed by a mark, or a number word after a बटा denominator. पौने तीन is three
  // less a quarter, २ ३/४.
  const std::vector<PassCase> cases{
      {"तीन बटा चार", "३/४"},
      {"बटा चार", "बटा चार"},
      {"तीन बटा", "तीन बटा"},
      {"दो सही तीन बटा चार", "२ ३/४"},
      {"दो सही तीन", "दो सही तीन"},
      {"तीन चौथाई", "३/४"},
      {"एक तिहाई", "१/३"},
      {"सौ चौथाई", "सौ चौथाई"},
      {"आधा", "१/२"},
      {"पाव", "१/४"},
      {"आधा,", "आधा,"},
      {"ढाई", "२ १/२"},
      {"ढाई सौ", "ढाई सौ"},
      {"ढाई बजे", "ढाई बजे"},
      {"डेढ़ किलो", "१ १/२ किलो"},
      {"साढ़े तीन", "३ १/२"},
      {"सवा दो", "२ १/४"},
      {"पौने तीन", "२ ३/४"},
      {"पौना चार किलो", "३ ३/४ किलो"},
      {"साढ़े दस बजे", "साढ़े दस बजे"},
      {"पौने दो घंटे", "पौने दो घंटे"},
      {"साढ़े दस किलो", "१० १/२ किलो"},
      {"सवा लाख", "सवा लाख"},
      {"साढ़े", "१/२"},
      {"सवा किलो", "१/४ किलो"},
      {"पौन", "३/४"},
      {"एक सौ बटा दो सौ पचास", "१००/२५०"},
      {"मुझे तीन बटा चार दो", "मुझे तीन बटा चार दो"},
  };
  for (const PassCase& c : cases) EXPECT_EQ(fraction::process(c.in), c.out) << c.in;
}

TEST(ItnHiFraction, ReadsTheBataFormWithinTwelveWords) {
  const std::vector<std::string_view> words = wordsOf("कुल तीन बटा चार किलो");
  // From index 1 the form reads ३/४, and its second member is 3, matching the three words तीन बटा
  // चार. Starting at कुल or at बटा reads nothing.
  const auto fraction = fraction::try_parse_bata_fraction(words, 1);
  ASSERT_TRUE(fraction.has_value());
  EXPECT_EQ(fraction->first, "३/४");
  EXPECT_EQ(fraction->second, 3u);
  EXPECT_EQ(fraction::try_parse_bata_fraction(words, 0), std::nullopt);
  EXPECT_EQ(fraction::try_parse_bata_fraction(words, 2), std::nullopt);
  // Eleven number words before "बटा" are read; with a twelfth the scan
  // from the first word does not reach it, the scan from the second does.
  std::string eleven = "एक";
  for (int i = 0; i < 10; ++i) eleven += " सौ";
  // Ten सौ after एक read as 1 × 100 + 9 × 100 = 1000. With eleven सौ, the later scan reads them
  // alone as 11 × 100 = 1100.
  EXPECT_EQ(fraction::process(eleven + " बटा दो"), "१०००/२");
  EXPECT_EQ(fraction::process(eleven + " सौ बटा दो"), "एक ११००/२");
}

TEST(ItnHiFraction, FindsScaleWordsInTheRunAhead) {
  const std::vector<std::string_view> words = wordsOf("सवा दो सौ किलो हज़ार");
  // Only the number run from the index counts: from किलो the later हज़ार is not seen, and an index
  // past the end gives false.
  EXPECT_TRUE(fraction::has_scale_word(words, 1));
  EXPECT_FALSE(fraction::has_scale_word(words, 3));
  EXPECT_FALSE(fraction::has_scale_word(words, 5));
  EXPECT_TRUE(fraction::is_non_fraction_context("बजकर"));
  EXPECT_TRUE(fraction::is_non_fraction_context("घंटे"));
  EXPECT_FALSE(fraction::is_non_fraction_context("मिनट"));
}

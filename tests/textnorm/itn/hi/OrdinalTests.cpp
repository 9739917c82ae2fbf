/*
 * Checks the Hindi ordinal pass. Number words ending in an ordinal suffix become Devanagari digits
 * with the suffix kept, and number words before the stem join its value. A suffix on a word that
 * is not a number stays.
 */
#include "tests/textnorm/itn/hi/PassCase.h"
#include "textnorm/src/itn/hi/Passes.h"

#include <gtest/gtest.h>

namespace ordinal = textnorm::itn::hi::ordinal;

TEST(ItnHiOrdinal, RewritesOrdinalNumerals) {
  const std::vector<PassCase> cases{
      {"पाँचवीं", "५वीं"},
      {"सौवां", "१००वां"},
      {"दो सौ पचासवें", "२५०वें"},
      {"वह दसवीं कक्षा में है", "वह १०वीं कक्षा में है"},
      {"वीं", "वीं"},
      {"पहला", "पहला"},
      {"अठाहरवीं", "१८वीं"},
      {"नमस्तेवीं", "नमस्तेवीं"},
      {"दो तीन चारवां", "दो तीन ४वां"},
      {"दो सौ तीनवां", "२०३वां"},
      {"एक सौ बीसवें", "१२०वें"},
  };
  for (const PassCase& c : cases) EXPECT_EQ(ordinal::process(c.in), c.out) << c.in;
}

// At most ten number words before the stem join it.
TEST(ItnHiOrdinal, JoinsAtMostTenWordsBeforeTheStem) {
  std::string ten = "एक";
  for (int i = 0; i < 9; ++i) ten += " सौ";  // 100 + 8 × 100
  // The ten words, एक and nine सौ, add up to 900, and with दो they give ९०२. One more एक in front
  // is an eleventh word, so it stays as spoken.
  EXPECT_EQ(ordinal::process(ten + " दोवां"), "९०२वां");
  EXPECT_EQ(ordinal::process("एक " + ten + " दोवां"), "एक ९०२वां");
}

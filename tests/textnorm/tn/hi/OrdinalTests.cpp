/*
 * Checks the Hindi ordinal tagger. 1st and 2nd have their own words, and other numbers add vaan to
 * the cardinal. English suffixes are accepted loosely, even 5st. Upper case, zero, a sign, a bare
 * number or a bare ending give std::nullopt.
 */
#include "textnorm/src/tn/hi/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace hi = textnorm::tn::hi;

TEST(HindiOrdinalTagger, ReadsHindiAndEnglishEndings) {
  const std::vector<TaggerCase> cases{
      {"1st", "pehla"},
      {"2nd", "doosra"},
      {"5st", "paanchvaan"},
      {"5veen", "paanchvaan"},
      {"10th", "dasvaan"},
      {"10vaan", "dasvaan"},
      {"11th", "gyaarahvaan"},
      {"21st", "ikkeesvaan"},
      {"100th", "ek sauvaan"},
      {"st", std::nullopt},
      {"vaan", std::nullopt},
      {"0th", std::nullopt},
      {"5", std::nullopt},
      {"5TH", std::nullopt},
      {"-5th", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(hi::ordinal::parse(c.input), c.spoken) << c.input;
}

/*
 * Checks the German ordinal tagger and its "-ter" word helper. Each parse case pairs an input with
 * the expected words, or with nullopt where the tagger must refuse it.
 */
#include "textnorm/src/tn/de/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace de = textnorm::tn::de;

// The cases mark the edges of what is read. 4294967295 is read and 4294967296 is refused. Zero is
// refused. The full stop must come right after the digits and end the text. Spaces around the
// whole are trimmed, but a space or a second point inside the digits is refused.
TEST(GermanOrdinalTagger, ReadsDigitsBeforeAFullStop) {
  const std::vector<TaggerCase> cases{
      {"1.", "erste"},
      {"8.", "achte"},
      {"9.", "neunte"},
      {"12.", "zwoelfte"},
      {"19.", "neunzehnte"},
      {"20.", "zwanzigste"},
      {"21.", "einundzwanzigste"},
      {"100.", "einhundertste"},
      {" 3. ", "dritte"},
      {"4294967295.", "vier milliarden zweihundertvierundneunzig millionen "
                      "neunhundertsiebenundsechzigtausend zweihundertfuenfundneunzigste"},
      {"4294967296.", std::nullopt},
      {"0.", std::nullopt},
      {".", std::nullopt},
      {"1", std::nullopt},
      {"-1.", std::nullopt},
      {"1 0.", std::nullopt},
      {"1.000.", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(de::ordinal::parse(c.input), c.spoken) << c.input;
}

// Unlike parse, the "-ter" helper accepts zero. It also shares the irregular stems seen above,
// such as "siebter" and "achter".
TEST(GermanOrdinalTagger, OrdinalWordsEndingInTer) {
  const std::vector<std::pair<std::uint32_t, std::string>> cases{
      {0, "nullter"}, {1, "erster"}, {7, "siebter"}, {8, "achter"}, {9, "neunter"},
      {12, "zwoelfter"}, {19, "neunzehnter"}, {20, "zwanzigster"}, {31, "einunddreissigster"},
  };
  for (const auto& [n, word] : cases) EXPECT_EQ(de::ordinal::ordinal_word_ter(n), word) << n;
}

/*
 * Checks that Japanese reads addresses letter by letter, giving colon, slash, hyphen, underscore,
 * at, dot and tilde their romaji names. A bare domain gives std::nullopt.
 */
#include "textnorm/src/tn/ja/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace ja = textnorm::tn::ja;

TEST(JapaneseElectronicTagger, SpellsEmailAndWebAddresses) {
  const std::vector<TaggerCase> cases{
      {"http://a-b.jp", "h t t p koron surasshu surasshu a haifen b dotto j p"},
      {"ta_ro@x.jp", "t a anda baa r o atto x dotto j p"},
      {"www.a~b.jp", "w w w dotto a chiruda b dotto j p"},
      {"a.jp", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(ja::electronic::parse(c.input), c.spoken) << c.input;
}

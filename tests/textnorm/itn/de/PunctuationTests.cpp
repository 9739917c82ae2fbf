/*
 * Tests that the German punctuation tagger maps a whole mark name, trimmed and in any case, to its
 * mark. It gives nothing for a name inside a phrase or in an inflected form.
 */
#include "textnorm/src/itn/de/Taggers.h"
#include "tests/textnorm/itn/en/ItnCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace punctuation = textnorm::itn::de::punctuation;

TEST(ItnDePunctuation, WritesTheMarkOfAWholeName) {
  const std::vector<ItnCase> cases{
      {"Fragezeichen", "?"},
      {"gedankenstrich", "\u2014"},
      {" Anführungszeichen ", "\""},
      {"komma", ","},
      {"ein punkt", std::nullopt},
      {"punkte", std::nullopt},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(punctuation::parse(c.spoken), c.written) << c.spoken;
}

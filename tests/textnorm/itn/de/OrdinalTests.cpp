/*
 * Tests the German ordinal tagger. From ten up, an ordinal becomes digits and a full stop, and a
 * preceding "der" or "im" is kept. Below ten, the word stays, lowercased. Bare "hundertste" and
 * some phrasings, such as "der erste" or "Am Dreißigsten", give nothing.
 */
#include "textnorm/src/itn/de/Taggers.h"
#include "tests/textnorm/itn/en/ItnCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace ordinal = textnorm::itn::de::ordinal;

TEST(ItnDeOrdinal, WritesOrdinalsFromTenWithAFullStop) {
  const std::vector<ItnCase> cases{
      {"einundzwanzigste", "21."},
      {"der zwanzigste", "der 20."},
      {"Am Dreißigsten", std::nullopt},
      {"im zwanzigstem", "im 20."},
      {"beim hundertfünfzigsten", std::nullopt},
      {"elfte", "11."},
      {"zwölftes", "12."},
      {"zehnter", "10."},
      {"Erste", "erste"},
      {"neuntes", "neuntes"},
      {"der erste", std::nullopt},
      {"ersten", std::nullopt},
      {"hundertste", std::nullopt},
      {"einhundertste", "100."},
      {"te", std::nullopt},
      {"", std::nullopt},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(ordinal::parse(c.spoken), c.written) << c.spoken;
}

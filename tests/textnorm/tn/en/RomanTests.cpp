#include "textnorm/src/tn/en/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace en = textnorm::tn::en;

TEST(RomanTagger, ReadsNumeralsAfterTitlesAndNames) {
  const std::vector<TaggerCase> cases{
      {"Chapter IV", "Chapter four"},
      {"chapter iv", "chapter four"},
      {"Part I", "Part one"},
      {"Section XLII", "Section forty two"},
      {"Louis XIV", "Louis fourteenth"},
      {"Louis xiv", "Louis fourteenth"},
      {"Henry VIII", "Henry eighth"},
      {"Part IIII", "Part four"},
      {"Part IC", "Part ninety nine"},
      {"Louis XIVa", std::nullopt},
      {"Henry V", std::nullopt},
      {"WORLD II", std::nullopt},
      {"World War II", std::nullopt},
      {"Chapter", std::nullopt},
      {"Chapter ", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(en::roman::parse(c.input), c.spoken) << c.input;
}

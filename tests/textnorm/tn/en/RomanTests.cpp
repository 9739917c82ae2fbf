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
      {"Louis XIV", "Louis the fourteenth"},
      {"Louis xiv", "Louis the fourteenth"},
      {"Henry VIII", "Henry the eighth"},
      {"War II", "War two"},
      {"Type II", "Type two"},
      {"Part IIII", "Part four"},
      {"Part IC", "Part ninety nine"},
      {"Chapter MIX", "Chapter one thousand nine"},
      {"Louis XIVa", std::nullopt},
      {"Henry V", std::nullopt},
      {"WORLD II", std::nullopt},
      {"World War II", std::nullopt},
      {"Chapter", std::nullopt},
      {"Chapter ", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(en::roman::parse(c.input), c.spoken) << c.input;
}

TEST(RomanTagger, LeavesWordsThatOnlyLookLikeNumerals) {
  const std::vector<TaggerCase> cases{
      // Ill-formed numerals after a name are words.
      {"He did", std::nullopt},
      {"They did", std::nullopt},
      {"Ask Mimi", std::nullopt},
      {"Read civil", std::nullopt},
      {"Henry Mix", std::nullopt},
      // Well-formed, but words in small letters, or after a small-letter
      // title the pronoun, or letters a successor is never numbered with.
      {"class did", std::nullopt},
      {"chapter mix", std::nullopt},
      {"part I", std::nullopt},
      {"Henry mix", std::nullopt},
      {"Washington DC", std::nullopt},
      {"Ask MC", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(en::roman::parse(c.input), c.spoken) << c.input;
}

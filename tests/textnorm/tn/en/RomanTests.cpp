#include "textnorm/src/tn/en/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <string>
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
      // One letter after a given name: I, V and X number a successor.
      {"Henry V", "Henry the fifth"},
      {"Elizabeth I", "Elizabeth the first"},
      {"Charles X", "Charles the tenth"},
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
      // One letter: after a word that is no given name (also an ordinary
      // word, or said at a sentence's start), in small letters, or a letter
      // that is a middle initial.
      {"May I", std::nullopt},
      {"Will I", std::nullopt},
      {"Can I", std::nullopt},
      {"Then I", std::nullopt},
      {"Henry v", std::nullopt},
      {"Samuel L", std::nullopt},
      {"Franklin D", std::nullopt},
      {"Pius M", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(en::roman::parse(c.input), c.spoken) << c.input;
}

TEST(RomanTagger, LetterAfterANameIsNoNumeralBeforeWhatThePronounOrASurnameTakes) {
  struct Case {
    std::string span;
    std::string following;
    bool noNumeral;
  };
  const std::vector<Case> cases{
      {"Elizabeth I", "", false},
      {"Elizabeth I", ".", false},
      {"Elizabeth I", "of", false},
      {"Elizabeth I", "ruled", false},
      {"Henry I", "was", false},
      {"Henry I", "think", true},
      {"Henry I", "am", true},
      {"Henry I", "'", true},
      {"Henry I", "said", true},
      {"Henry V", "won", false},
      {"Henry V", "said", false},
      {"Robert V", "Smith", true},
      {"Henry V", "Smith", true},
      {"Henry VIII", "think", false},
      {"Chapter I", "think", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(en::roman::letter_is_no_numeral(c.span, c.following), c.noNumeral) << c.span << " | " << c.following;
  }
}

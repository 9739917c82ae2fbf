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
      {"Had I", std::nullopt},
      {"Can I", std::nullopt},
      {"Then I", std::nullopt},
      {"Wait I", std::nullopt},
      {"Glad I", std::nullopt},
      {"Paris I", std::nullopt},
      {"Henry v", std::nullopt},
      {"Samuel L", std::nullopt},
      {"Franklin D", std::nullopt},
      {"Pius M", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(en::roman::parse(c.input), c.spoken) << c.input;
}

TEST(RomanTagger, LetterAfterANameIsNoNumeralWhereTheWordsAroundItShowThePronounOrASurname) {
  struct Case {
    std::string span;
    std::string preceding;
    std::string following;
    bool noNumeral;
  };
  const std::vector<Case> cases{
      {"Elizabeth I", "", "", false},
      {"Elizabeth I", "of", ".", false},
      {"Elizabeth I", "", "ruled", false},
      {"Henry I", "under", "the", false},
      {"Henry I", "and", "was", false},
      {"Henry I", "", "was", false},
      {"Peter I", ",", "the", false},
      {"John I", "", "of", false},
      {"Peter I", "of", "founded", false},
      {"John I", "King", "of", false},
      // The pronoun: before its own verbs, or after a word a name is
      // spoken to or about with.
      {"Henry I", "", "think", true},
      {"Henry I", "", "am", true},
      {"Henry I", "", "'", true},
      {"Henry I", "Tell", "said", true},
      {"Peter I", "saw", "cried", true},
      {"Peter I", "Thanks", "got", true},
      {"John I", "Dear", "was", true},
      // At a sentence's start, after a name that is an everyday word as
      // well, whatever verb follows.
      {"Man I", "", "was", true},
      {"Mark I", ",", "was", true},
      {"Peter I", "", "founded", true},
      {"Olaf I", "King", "think", true},
      // V and X are no pronoun, whatever stands before the name.
      {"Henry V", "Tell", "won", false},
      {"Henry V", "", "said", false},
      // Middle initials.
      {"Robert V", "", "Smith", true},
      {"Henry V", "", "Smith", true},
      {"Olaf V", "King", "Haraldsen", true},
      // Not a lone letter after a name.
      {"Henry VIII", "", "think", false},
      {"Chapter I", "", "think", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(en::roman::letter_is_no_numeral(c.span, c.preceding, c.following), c.noNumeral)
        << c.preceding << " | " << c.span << " | " << c.following;
  }
}

TEST(RomanTagger, AnyNameAfterARegnalTitleNumbersASuccessor) {
  for (const char* title : {"King", "queen", "Pope", "Tsar", "Emperor", "St"}) EXPECT_TRUE(en::roman::is_regnal_title(title)) << title;
  for (const char* word : {"", "Mr", "Chapter", "Kingdom", "."}) EXPECT_FALSE(en::roman::is_regnal_title(word)) << word;
  const std::vector<TaggerCase> cases{
      {"Olaf V", "Olaf the fifth"},
      {"Pius X", "Pius the tenth"},
      {"Ramesses I", "Ramesses the first"},
      {"Olaf L", std::nullopt},
      {"olaf V", std::nullopt},
      {"Olaf v", std::nullopt},
      {"Olaf", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(en::roman::parse_after_title(c.input), c.spoken) << c.input;
}

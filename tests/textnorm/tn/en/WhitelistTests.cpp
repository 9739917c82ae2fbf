/*
 * Checks the English whitelist tagger, which replaces exact, case-sensitive abbreviations and
 * merges dotted capital initials, and the check that decides from the neighbouring words whether
 * "in." or "No." is an ordinary word.
 */
#include "textnorm/src/tn/en/SentenceContext.h"
#include "textnorm/src/tn/en/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace en = textnorm::tn::en;

TEST(WhitelistTagger, ReplacesExactKeysAndMergesInitials) {
  // Keys match only in their listed case, and initials merge only for two or more capitals, so
  // "A.", "u.s." and "Ph.D." stay unread.
  const std::vector<TaggerCase> cases{
      {"Dr.", "doctor"},
      {"Dr", "doctor"},
      {"Prof.", "professor"},
      {"tv", "TV"},
      {"401(k)", "four oh one k"},
      {"approx.", "approximately"},
      {"U.S.A.", "USA"},
      {"U.S", "US"},
      {"J. R. R.", "JRR"},
      {"A.B", "AB"},
      {"dr.", std::nullopt},
      {"DR.", std::nullopt},
      {"Dr. Smith", std::nullopt},
      {"A.", std::nullopt},
      {"A.1.", std::nullopt},
      {"u.s.", std::nullopt},
      {"Ph.D.", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(en::whitelist::parse(c.input), c.spoken) << c.input;
}

// Each case gives the word before, the span and the word after, since only those neighbours decide
// the reading.
TEST(WhitelistTagger, InAndNoAreAbbreviationsOnlyNextToANumber) {
  struct Case {
    std::string preceding;
    std::string span;
    std::string following;
    // True when the span is read as a plain word rather than expanded as an abbreviation.
    bool ordinary;
  };
  // "in." turns into an abbreviation after a number such as 5, "No." before one such as 5 or #3;
  // "Dr." and "ft." are never ordinary here, whatever their neighbours.
  const std::vector<Case> cases{
      {"Come", "in.", "", true},
      {"", "in.", "", true},
      {"5", "in.", "", false},
      {"12", "in.", "x", false},
      {"said", "No.", "", true},
      {"said", "No.", "She", true},
      {"", "No.", "5", false},
      {"is", "no.", "#3", false},
      {"Dr", "Dr.", "", false},
      {"", "ft.", "", false},
  };
  for (const Case& c : cases) {
    // All three parts are printed so a failure shows its full context.
    EXPECT_EQ(en::whitelist::abbreviation_is_ordinary_word(c.span, c.preceding, c.following), c.ordinary)
        << c.preceding << " | " << c.span << " | " << c.following;
  }
}

/*
 * Checks the German whitelist. It replaces a whole abbreviation with its words only on an exact,
 * case-sensitive match once outer spaces are trimmed. One case table runs twice: once through
 * concurrent first calls, and once one call at a time.
 */
#include "textnorm/src/tn/de/Taggers.h"
#include "tests/textnorm/tn/ConcurrentFirstCalls.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace de = textnorm::tn::de;

namespace {

// "z. B." and "dr." miss while "z.B." and "Dr." match, so inner spaces and letter case are kept as
// written. Trailing words such as "Weber" also break the match.
const std::vector<TaggerCase> kCases{
    {"Dr.", "doktor"},
    {"Dr", "doktor"},
    {" z.B. ", "zum beispiel"},
    {"GmbH", "gesellschaft mit beschraenkter haftung"},
    {"Prof", "professor"},
    {"Str.", "strasse"},
    {"Tel.", "telefon"},
    {"z. B.", std::nullopt},
    {"zB", std::nullopt},
    {"dr.", std::nullopt},
    {"DR.", std::nullopt},
    {"GMBH", std::nullopt},
    {"Dr. Weber", std::nullopt},
    {"Jr", std::nullopt},
    {"Sr", std::nullopt},
    {"Shri", std::nullopt},
    {"Km", std::nullopt},
    {"", std::nullopt},
    {" ", std::nullopt},
};

}  // namespace

TEST(GermanWhitelistTagger, EightFirstCallsAtOnceGetTheSameAnswers) {
  expect_same_answers_under_concurrent_first_calls(de::whitelist::parse, kCases);
}

TEST(GermanWhitelistTagger, MatchesTheWholeTextExactly) {
  for (const TaggerCase& c : kCases) EXPECT_EQ(de::whitelist::parse(c.input), c.spoken) << c.input;
}

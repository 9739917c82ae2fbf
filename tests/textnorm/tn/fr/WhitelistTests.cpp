/*
 * Checks the French whitelist tagger, which maps a whole abbreviation to its spoken form. One
 * shared table runs twice: once under concurrent first calls, once in a plain loop. Case, dots and
 * accents must match exactly.
 */
#include "textnorm/src/tn/fr/Taggers.h"
#include "tests/textnorm/tn/ConcurrentFirstCalls.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace fr = textnorm::tn::fr;

namespace {

// Both tests share this table, so the threaded run expects the same answers as the plain loop.
const std::vector<TaggerCase> kCases{
    {"Dr.", "docteur"},
    // "No" before a count is the number sign, read by the sign tagger.
    {"no", std::nullopt},
    {"No", std::nullopt},
    {"M.", "monsieur"},
    {"c.-\xC3\xA0-d.", "c'est-a-dire"},
    {"c-\xC3\xA0-d", "c'est-a-dire"},
    {"c.-a-d.", std::nullopt},
    {"Prof", std::nullopt},
    {"dr.", std::nullopt},
    {"DR", std::nullopt},
    {"", std::nullopt},
};

}  // namespace

TEST(FrenchWhitelistTagger, EightFirstCallsAtOnceGetTheSameAnswers) {
  expect_same_answers_under_concurrent_first_calls(fr::whitelist::parse, kCases);
}

TEST(FrenchWhitelistTagger, MatchesTheWholeTextExactly) {
  for (const TaggerCase& c : kCases) EXPECT_EQ(fr::whitelist::parse(c.input), c.spoken) << c.input;
}

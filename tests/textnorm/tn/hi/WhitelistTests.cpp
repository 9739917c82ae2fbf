/*
 * Checks the Hindi whitelist tagger with one table, run both under concurrent first calls and in a
 * plain loop. Titles and units, with or without a dot, map to words. Lower case and extra text are
 * rejected.
 */
#include "textnorm/src/tn/hi/Taggers.h"
#include "tests/textnorm/tn/ConcurrentFirstCalls.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace hi = textnorm::tn::hi;

namespace {

// " Rs " shows that surrounding spaces are dropped, while "Rs. 5" shows that anything after the
// word spoils the match.
const std::vector<TaggerCase> kCases{
    {"Dr.", "daaktor"},
    {"Dr", "daaktor"},
    {"Shri", "shri"},
    {"Km", "kilometre"},
    {" Rs ", "rupaye"},
    {"Smt.", "shreemati"},
    {"Prof", std::nullopt},
    {"Jr", std::nullopt},
    {"Sr", std::nullopt},
    {"dr.", std::nullopt},
    {"Rs. 5", std::nullopt},
    {"", std::nullopt},
};

}  // namespace

TEST(HindiWhitelistTagger, EightFirstCallsAtOnceGetTheSameAnswers) {
  expect_same_answers_under_concurrent_first_calls(hi::whitelist::parse, kCases);
}

TEST(HindiWhitelistTagger, MatchesTheWholeTextExactly) {
  for (const TaggerCase& c : kCases) EXPECT_EQ(hi::whitelist::parse(c.input), c.spoken) << c.input;
}

/*
 * Checks the Spanish whitelist tagger for exact, case-sensitive matches over the whole trimmed
 * text, both from eight calls at once and one by one.
 */
#include "textnorm/src/tn/es/Taggers.h"
#include "tests/textnorm/tn/ConcurrentFirstCalls.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace es = textnorm::tn::es;

namespace {

// The table lives at namespace scope so both tests run the same cases; blanks around a key are
// trimmed, but an empty or all-blank input is refused.
const std::vector<TaggerCase> kCases{
    {"Dr.", "doctor"},
    {" S.A. ", "sociedad anonima"},
    {"Prof", "profesor"},
    {"p.ej.", "por ejemplo"},
    {"Arq", "arquitecto"},
    {"dr.", std::nullopt},
    {"DR", std::nullopt},
    {"Dr. Garcia", std::nullopt},
    {"S.A", std::nullopt},
    // "No." before a count is the number sign, read by the sign tagger.
    {"No.", std::nullopt},
    {"No", std::nullopt},
    {"", std::nullopt},
    {"  ", std::nullopt},
};

}  // namespace

TEST(SpanishWhitelistTagger, EightFirstCallsAtOnceGetTheSameAnswers) {
  // The parser and the shared table go to the helper, which checks every concurrent answer against
  // them.
  expect_same_answers_under_concurrent_first_calls(es::whitelist::parse, kCases);
}

TEST(SpanishWhitelistTagger, MatchesTheWholeTextExactly) {
  // Each input must match a key as a whole, so "Dr. Garcia" and "S.A" are refused.
  for (const TaggerCase& c : kCases) EXPECT_EQ(es::whitelist::parse(c.input), c.spoken) << c.input;
}

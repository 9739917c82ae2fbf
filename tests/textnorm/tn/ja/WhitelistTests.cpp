/*
 * Checks the Japanese whitelist tagger with one shared table, both by exact whole-text matching
 * and by eight threads making their first calls at once.
 */
#include "textnorm/src/tn/ja/Taggers.h"
#include "tests/textnorm/tn/ConcurrentFirstCalls.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace ja = textnorm::tn::ja;

namespace {

// Abbreviations outside the list, a first letter in another form and empty text all give no
// reading.
const std::vector<TaggerCase> kCases{
    {"Dr.", "dokutaa"},
    {"Dr", "dokutaa"},
    {"Inc.", "kabushiki gaisha"},
    {"Ltd.", "yuugen gaisha"},
    {"vs", "tai"},
    {"Prof", std::nullopt},
    {"Shri", std::nullopt},
    {"Km", std::nullopt},
    {"Jr", std::nullopt},
    {"\xEF\xBC\xA4r.", std::nullopt},
    {"", std::nullopt},
};

}  // namespace

TEST(JapaneseWhitelistTagger, EightFirstCallsAtOnceGetTheSameAnswers) {
  expect_same_answers_under_concurrent_first_calls(ja::whitelist::parse, kCases);
}

TEST(JapaneseWhitelistTagger, MatchesTheWholeTextExactly) {
  for (const TaggerCase& c : kCases) EXPECT_EQ(ja::whitelist::parse(c.input), c.spoken) << c.input;
}

/*
 * Checks the Chinese whitelist tagger with one shared table, both by exact whole-text matching,
 * where other letter cases fail, and by eight threads making their first calls at once.
 */
#include "textnorm/src/tn/zh/Taggers.h"
#include "tests/textnorm/tn/ConcurrentFirstCalls.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace zh = textnorm::tn::zh;

namespace {

const std::vector<TaggerCase> kCases{
    {"Dr.", "boshi"},
    {"vs", "dui"},
    {"Ltd.", "youxian gongsi"},
    {"Co.", "gongsi"},
    {"Prof", std::nullopt},
    {"St", std::nullopt},
    {"dr.", std::nullopt},
    {"DR", std::nullopt},
    {"", std::nullopt},
};

}  // namespace

TEST(ChineseWhitelistTagger, EightFirstCallsAtOnceGetTheSameAnswers) {
  expect_same_answers_under_concurrent_first_calls(zh::whitelist::parse, kCases);
}

TEST(ChineseWhitelistTagger, MatchesTheWholeTextExactly) {
  for (const TaggerCase& c : kCases) EXPECT_EQ(zh::whitelist::parse(c.input), c.spoken) << c.input;
}

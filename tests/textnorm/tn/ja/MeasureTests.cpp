/*
 * Checks the Japanese measure tagger on a number followed by a unit. One case table runs in a loop
 * and under concurrent first calls. A seeded random run then checks that the whole part and the
 * decimal digits come back as words. It also checks that a stray prefix or suffix spoils the
 * match.
 */
#include "textnorm/src/tn/ja/NumberWords.h"
#include "textnorm/src/tn/ja/Taggers.h"
#include "tests/textnorm/tn/ConcurrentFirstCalls.h"
#include "tests/textnorm/tn/WrittenAmounts.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace ja = textnorm::tn::ja;

namespace {

// A function-local static, so the plain and threaded tests both read one table, built on first
// use.
const std::vector<TaggerCase>& cases() {
  static const std::vector<TaggerCase> table{
      {"5 km", "go kiromeetoru"},
      {"1 km", "ichi kiromeetoru"},
      {"-3 \u00B0C", "mainasu san do"},
      {"1.5 kg", "ichi ten go kiroguramu"},
      {"1,5 kg", "ichi ten go kiroguramu"},
      {"1,000 km", "sen kiromeetoru"},
      {"5%", "go paasento"},
      {"5m", std::nullopt},
      {"", std::nullopt},
  };
  return table;
}

}  // namespace

TEST(JapaneseMeasureTagger, SpeaksQuantitiesWithTheirUnits) {
  for (const TaggerCase& c : cases()) EXPECT_EQ(ja::measure::parse(c.input), c.spoken) << c.input;
}

TEST(JapaneseMeasureTagger, FirstCallsFromManyThreadsShareOneUnitTable) {
  expect_same_answers_under_concurrent_first_calls(ja::measure::parse, cases());
}

TEST(JapaneseMeasureTagger, RandomQuantitiesAreSpokenAtTheirWrittenValue) {
  std::mt19937_64 random(50);
  // The random amounts use a comma for grouping and a point as decimal mark. The "1,5 kg" case
  // shows that a lone comma before one digit also marks the decimal.
  const AmountNotation notation{",", "."};
  for (int i = 0; i < 500; ++i) {
    const RandomAmount amount = random_amount(random, notation);
    // Every fourth amount is negative and always takes " kg", since i % 4 == 0 implies an even i.
    const std::string text = (i % 4 == 0 ? "-" : "") + amount.written + (i % 2 == 0 ? " kg" : "km");
    const std::optional<std::string> spoken = ja::measure::parse(text);
    ASSERT_TRUE(spoken) << text;
    const std::string words = ja::number_to_words(amount.whole);
    // Searched anywhere because mainasu comes before negatives.
    EXPECT_NE(spoken->find(words), std::string::npos) << text;
    if (!amount.fraction.empty()) {
      EXPECT_NE(spoken->find(ja::spell_digits(amount.fraction)), std::string::npos) << text;
    }
    // A word or a mark added before or after leaves the quantity unread.
    EXPECT_EQ(ja::measure::parse("x" + text), std::nullopt) << text;
    EXPECT_EQ(ja::measure::parse(text + "!"), std::nullopt) << text;
  }
}

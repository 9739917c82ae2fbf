/*
 * Checks the Hindi measure tagger on a number followed by a unit. One case table runs in a plain
 * loop and under concurrent first calls. A seeded random run then checks that the whole part and
 * the decimal digits come back as words. It also checks that a stray prefix or suffix spoils the
 * match.
 */
#include "textnorm/src/tn/hi/NumberWords.h"
#include "textnorm/src/tn/hi/Taggers.h"
#include "tests/textnorm/tn/ConcurrentFirstCalls.h"
#include "tests/textnorm/tn/WrittenAmounts.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace hi = textnorm::tn::hi;

namespace {

// A function-local static, so the plain and threaded tests both read one table, built on first
// use.
const std::vector<TaggerCase>& cases() {
  static const std::vector<TaggerCase> table{
      {"1 h", "ek ghanta"},
      {"2 h", "do ghante"},
      {"2,5 kg", "do dashmlav paanch kilogram"},
      {"1,00,000 m", "ek lakh metre"},
      {"2,500 kg", "do hazaar paanch sau kilogram"},
      {"-2 \u00B0C", "rhin do digri selsiyas"},
      {"50%", "pachaas pratishat"},
      {"5m", std::nullopt},
      {"km", std::nullopt},
      {"1,5,0 kg", std::nullopt},
      {"", std::nullopt},
  };
  return table;
}

}  // namespace

TEST(HindiMeasureTagger, SpeaksQuantitiesWithTheirUnits) {
  for (const TaggerCase& c : cases()) EXPECT_EQ(hi::measure::parse(c.input), c.spoken) << c.input;
}

TEST(HindiMeasureTagger, FirstCallsFromManyThreadsShareOneUnitTable) {
  expect_same_answers_under_concurrent_first_calls(hi::measure::parse, cases());
}

TEST(HindiMeasureTagger, RandomQuantitiesAreSpokenAtTheirWrittenValue) {
  std::mt19937_64 random(50);
  const AmountNotation notation{",", ".", true};
  for (int i = 0; i < 500; ++i) {
    const RandomAmount amount = random_amount(random, notation);
    // Every fourth amount is negative, and even rounds take a spaced unit while odd rounds take a
    // glued one. Since i % 4 == 0 implies an even i, negatives always come with " kg".
    const std::string text = (i % 4 == 0 ? "-" : "") + amount.written + (i % 2 == 0 ? " kg" : "km");
    const std::optional<std::string> spoken = hi::measure::parse(text);
    ASSERT_TRUE(spoken) << text;
    // The whole part is searched anywhere, not at the start, because a minus puts rhin in front.
    const std::string words = hi::number_to_words(amount.whole);
    EXPECT_NE(spoken->find(words), std::string::npos) << text;
    if (!amount.fraction.empty()) {
      // Decimals are checked as a digit-by-digit spelling, as the tagger reads them after the
      // mark.
      EXPECT_NE(spoken->find(hi::spell_digits(amount.fraction)), std::string::npos) << text;
    }
    // A word or a mark added before or after leaves the quantity unread.
    EXPECT_EQ(hi::measure::parse("x" + text), std::nullopt) << text;
    EXPECT_EQ(hi::measure::parse(text + "!"), std::nullopt) << text;
  }
}

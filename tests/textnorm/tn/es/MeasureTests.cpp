/*
 * Checks the Spanish measure tagger on fixed quantities with units, on concurrent first calls, and
 * on random amounts whose spoken words must hold the written value.
 */
#include "textnorm/src/tn/es/NumberWords.h"
#include "textnorm/src/tn/es/Taggers.h"
#include "tests/textnorm/tn/ConcurrentFirstCalls.h"
#include "tests/textnorm/tn/WrittenAmounts.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace es = textnorm::tn::es;

namespace {

// A function-local static builds the table once and hands the same object to both the plain and
// the concurrent test.
const std::vector<TaggerCase>& cases() {
  // A unit after one, or after a number ending in one, takes the short form, as in "veintiun
  // kilometros"; a unit glued to the number, as in "5m", is refused.
  static const std::vector<TaggerCase> table{
      {"1 km", "un kilometro"},
      {"21 km", "veintiun kilometros"},
      {"31 km", "treinta y un kilometros"},
      {"-1 m", "menos un metro"},
      {"1 mi", "un milla"},
      {"1,5 kg", "uno coma cinco kilogramos"},
      {"2 h", "dos horas"},
      {"5%", "cinco por ciento"},
      {"1.000 m", "mil metros"},
      {"5m", std::nullopt},
      {"", std::nullopt},
  };
  return table;
}

}  // namespace

TEST(SpanishMeasureTagger, SpeaksQuantitiesWithTheirUnits) {
  for (const TaggerCase& c : cases()) EXPECT_EQ(es::measure::parse(c.input), c.spoken) << c.input;
}

// The helper gets the parser and the shared table, so the concurrent answers are checked against
// the same expectations.
TEST(SpanishMeasureTagger, FirstCallsFromManyThreadsShareOneUnitTable) {
  expect_same_answers_under_concurrent_first_calls(es::measure::parse, cases());
}

TEST(SpanishMeasureTagger, RandomQuantitiesAreSpokenAtTheirWrittenValue) {
  // A fixed seed keeps the 500 amounts the same on every run, so a failure can be replayed.
  std::mt19937_64 random(50);
  // Points group thousands and a comma marks the decimals, the Spanish notation the parser
  // expects.
  const AmountNotation notation{".", ","};
  for (int i = 0; i < 500; ++i) {
    const RandomAmount amount = random_amount(random, notation);
    // Every fourth amount is negative; even rounds put the unit after a blank, odd ones glue "km"
    // to the number.
    const std::string text = (i % 4 == 0 ? "-" : "") + amount.written + (i % 2 == 0 ? " kg" : "km");
    const std::optional<std::string> spoken = es::measure::parse(text);
    ASSERT_TRUE(spoken) << text;
    // Without a fraction the whole number stands before the unit and is shortened, so 21 must show
    // "veintiun"; with one it is read in full before the spelled decimals.
    const std::string words = amount.fraction.empty() ? es::money::apocope_uno(es::number_to_words(amount.whole)) : es::number_to_words(amount.whole);
    EXPECT_NE(spoken->find(words), std::string::npos) << text;
    if (!amount.fraction.empty()) {
      // The fraction is read digit by digit, so "05" must appear as "cero cinco".
      EXPECT_NE(spoken->find(es::spell_digits(amount.fraction)), std::string::npos) << text;
    }
    // A word or a mark added before or after leaves the quantity unread.
    EXPECT_EQ(es::measure::parse("x" + text), std::nullopt) << text;
    // The quantity must fill the whole text, so extra characters on either side refuse it.
    EXPECT_EQ(es::measure::parse(text + "!"), std::nullopt) << text;
  }
}

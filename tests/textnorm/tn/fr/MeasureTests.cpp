/*
 * Checks the French measure tagger on fixed quantities with units, on concurrent first calls, and
 * on random amounts whose spoken words must hold the written value.
 */
#include "textnorm/src/tn/fr/NumberWords.h"
#include "textnorm/src/tn/fr/Taggers.h"
#include "tests/textnorm/tn/ConcurrentFirstCalls.h"
#include "tests/textnorm/tn/WrittenAmounts.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace fr = textnorm::tn::fr;

namespace {

const std::vector<TaggerCase>& cases() {
  // A comma is "virgule" and a point "point"; units may be glued to the number, as in "5km",
  // except "m", and "s" or a capital unit is refused.
  static const std::vector<TaggerCase> table{
      {"5 km", "cinq kilometres"},
      {"5km", "cinq kilometres"},
      {"1 km", "un kilometre"},
      {"-1 km", "moins un kilometre"},
      {"0 km", "zero kilometres"},
      {"1 h", "un heure"},
      {"1,5 kg", "un virgule cinq kilogrammes"},
      {"2.25 L", "deux point deux cinq litres"},
      {"2,25 L", "deux virgule deux cinq litres"},
      {"5 s", std::nullopt},
      {",5 km", "zero virgule cinq kilometres"},
      {"30 km/h", "trente kilometres par heure"},
      {"-5 \u00B0C", "moins cinq degres celsius"},
      {"5%", "cinq pour cent"},
      {"5 m", "cinq metres"},
      {"5 000 m", "cinq mille metres"},
      {"1.000,5 km", "mille virgule cinq kilometres"},
      {"5m", std::nullopt},
      {"abc 5 km", std::nullopt},
      {"km", std::nullopt},
      {"5 KM", std::nullopt},
      {"", std::nullopt},
  };
  // The static table is built once and shared by the plain and the concurrent tests.
  return table;
}

}  // namespace

TEST(FrenchMeasureTagger, SpeaksQuantitiesWithTheirUnits) {
  for (const TaggerCase& c : cases()) EXPECT_EQ(fr::measure::parse(c.input), c.spoken) << c.input;
}

TEST(FrenchMeasureTagger, FirstCallsFromManyThreadsShareOneUnitTable) {
  // The helper gets the parser and the shared table, checking every concurrent answer against it.
  expect_same_answers_under_concurrent_first_calls(fr::measure::parse, cases());
}

TEST(FrenchMeasureTagger, RandomQuantitiesAreSpokenAtTheirWrittenValue) {
  // The fixed seed keeps the 500 amounts the same on every run.
  std::mt19937_64 random(50);
  // Thousands are grouped by a blank and decimals take a comma, the French notation.
  const AmountNotation notation{" ", ","};
  for (int i = 0; i < 500; ++i) {
    const RandomAmount amount = random_amount(random, notation);
    // Every fourth amount is negative; even rounds put the unit after a blank, odd ones glue "km"
    // to the number.
    const std::string text = (i % 4 == 0 ? "-" : "") + amount.written + (i % 2 == 0 ? " kg" : "km");
    const std::optional<std::string> spoken = fr::measure::parse(text);
    ASSERT_TRUE(spoken) << text;
    // The whole part is expected in full, since no shortened form is checked for French.
    const std::string words = fr::number_to_words(amount.whole);
    EXPECT_NE(spoken->find(words), std::string::npos) << text;
    if (!amount.fraction.empty()) {
      // The fraction is spelled digit by digit, so its words must appear in order.
      EXPECT_NE(spoken->find(fr::spell_digits(amount.fraction)), std::string::npos) << text;
    }
    // A word or a mark added before or after leaves the quantity unread.
    EXPECT_EQ(fr::measure::parse("x" + text), std::nullopt) << text;
    // The quantity must fill the whole text, so extra characters on either side refuse it.
    EXPECT_EQ(fr::measure::parse(text + "!"), std::nullopt) << text;
  }
}

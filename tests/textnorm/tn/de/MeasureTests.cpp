/*
 * Tests the German measure tagger in three ways: a fixed table of quantities with units, eight
 * threads calling it at once against that same table, and 500 random amounts in German notation.
 * Each random text must parse, contain the words for its whole value and fraction, and stop
 * parsing once a character is added before or after it.
 */
#include "textnorm/src/tn/de/NumberWords.h"
#include "textnorm/src/tn/de/Taggers.h"
#include "tests/textnorm/tn/ConcurrentFirstCalls.h"
#include "tests/textnorm/tn/WrittenAmounts.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace de = textnorm::tn::de;

namespace {

// The cases are a function-local static, built on the first call, so both tests below read the
// same vector.
const std::vector<TaggerCase>& cases() {
  // One takes "ein" and the singular unit, two the plural; a dot decimal is spoken with komma
  // here, unlike the decimal tagger's punkt. Units are case-sensitive: "L" is accepted, "KM" is
  // not.
  static const std::vector<TaggerCase> table{
      {"5 km", "fuenf kilometer"},
      {"1 kg", "ein kilogramm"},
      {"-1 mi", "minus ein meile"},
      {"2 mi", "zwei meilen"},
      {"2,5 kg", "zwei komma fuenf kilogramm"},
      {"1.5 kg", "eins komma fuenf kilogramm"},
      {"1.2345 kg", "eins komma zwei drei vier fuenf kilogramm"},
      {"1.000 kg", "eintausend kilogramm"},
      {"1.234,5 kg", "eintausend zweihundertvierunddreissig komma fuenf kilogramm"},
      {"50%", "fuenfzig prozent"},
      {"0 kg", "null kilogramm"},
      {"5 m", "fuenf meter"},
      {"5km", "fuenf kilometer"},
      {"5 mm", "fuenf millimeter"},
      {"5 km/h", "fuenf kilometer pro stunde"},
      {"10 mph", "zehn meilen pro stunde"},
      {",5 kg", "null komma fuenf kilogramm"},
      {"5 L", "fuenf liter"},
      {"5 l", "fuenf liter"},
      {"-3 \u00B0C", "minus drei grad celsius"},
      {"20\u00B0", "zwanzig grad"},
      {"75 m\u00B2", "fuenfundsiebzig quadratmeter"},
      {"100%iger", "einhundert prozentiger"},
      // "in" after a number is the preposition, not inches.
      {"5 in", std::nullopt},
      {"- 3 h", "minus drei stunden"},
      {"km", std::nullopt},
      {"%", std::nullopt},
      {"- kg", std::nullopt},
      {"5m", std::nullopt},
      {"5, kg", std::nullopt},
      {"5. kg", std::nullopt},
      {"5 KM", std::nullopt},
      {"abc 5 km", std::nullopt},
      {"5 km abc", std::nullopt},
      {"1.2.3 kg", std::nullopt},
      {"--5 kg", std::nullopt},
      {"99999999999999999999 kg", std::nullopt},
      {"", std::nullopt},
  };
  return table;
}

}  // namespace

TEST(GermanMeasureTagger, SpeaksQuantitiesWithTheirUnits) {
  for (const TaggerCase& c : cases()) EXPECT_EQ(de::measure::parse(c.input), c.spoken) << c.input;
}

TEST(GermanMeasureTagger, FirstCallsFromManyThreadsShareOneUnitTable) {
  // de::measure::parse converts to the std::function the helper takes.
  expect_same_answers_under_concurrent_first_calls(de::measure::parse, cases());
}

TEST(GermanMeasureTagger, RandomQuantitiesAreSpokenAtTheirWrittenValue) {
  std::mt19937_64 random(50);
  // The group mark is '.' and the decimal mark ','; indian stays false, so groups are always of
  // three digits.
  const AmountNotation notation{".", ","};
  for (int i = 0; i < 500; ++i) {
    const RandomAmount amount = random_amount(random, notation);
    // Every fourth text is negative; even steps put a space before kg, odd steps attach km
    // directly.
    const std::string text = (i % 4 == 0 ? "-" : "") + amount.written + (i % 2 == 0 ? " kg" : "km");
    const std::optional<std::string> spoken = de::measure::parse(text);
    ASSERT_TRUE(spoken) << text;
    // A whole value of exactly 1 with no fraction is spoken "ein" before a unit, as in "1 kg"; any
    // other value must show its cardinal words, e.g. 25 as fuenfundzwanzig.
    const std::string words = amount.whole == 1 && amount.fraction.empty() ? std::string("ein") : de::number_to_words(amount.whole);
    // find is used instead of equality because the sign word and the unit surround the number.
    EXPECT_NE(spoken->find(words), std::string::npos) << text;
    if (!amount.fraction.empty()) {
      // The fraction is spoken digit by digit, e.g. "05" as "null fuenf", so those words must
      // appear too.
      EXPECT_NE(spoken->find(de::spell_digits(amount.fraction)), std::string::npos) << text;
    }
    // A word or a mark added before or after leaves the quantity unread.
    EXPECT_EQ(de::measure::parse("x" + text), std::nullopt) << text;
    EXPECT_EQ(de::measure::parse(text + "!"), std::nullopt) << text;
  }
}

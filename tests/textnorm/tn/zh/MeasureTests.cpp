/*
 * Checks the Chinese measure tagger on a fixed table, on many threads making their first calls at
 * once, and on 500 random amounts. Each spoken amount must contain its whole part and its fraction
 * digits. A percent sign is read first, as bai fen zhi.
 */
#include "textnorm/src/tn/zh/NumberWords.h"
#include "textnorm/src/tn/zh/Taggers.h"
#include "tests/textnorm/tn/ConcurrentFirstCalls.h"
#include "tests/textnorm/tn/WrittenAmounts.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace zh = textnorm::tn::zh;

namespace {

// The table is a function-local static, so both table tests share one vector. Units match
// case-sensitively (5 KM fails), and a point needs digits on both sides (5.% and .5% fail).
const std::vector<TaggerCase>& cases() {
  static const std::vector<TaggerCase> table{
      {"3.5 kg", "san dian wu gongjin"},
      {"-2 \u00B0C", "fu er sheshidu"},
      {"5 km", "wu gongli"},
      {"1,000 km", "yi qian gongli"},
      {"50 %", "bai fen zhi wu shi"},
      {"50%", "bai fen zhi wu shi"},
      {"-3.5 %", "fu bai fen zhi san dian wu"},
      {"1,5 km", std::nullopt},
      {"%", std::nullopt},
      {"5.%", std::nullopt},
      {".5%", std::nullopt},
      {"--5%", std::nullopt},
      {"5m", std::nullopt},
      {"5 KM", std::nullopt},
      {"", std::nullopt},
  };
  return table;
}

}  // namespace

TEST(ChineseMeasureTagger, SpeaksQuantitiesWithTheirUnits) {
  for (const TaggerCase& c : cases()) EXPECT_EQ(zh::measure::parse(c.input), c.spoken) << c.input;
}

TEST(ChineseMeasureTagger, FirstCallsFromManyThreadsShareOneUnitTable) {
  expect_same_answers_under_concurrent_first_calls(zh::measure::parse, cases());
}

TEST(ChineseMeasureTagger, RandomQuantitiesAreSpokenAtTheirWrittenValue) {
  // The fixed seed keeps the 500 amounts the same on every run.
  std::mt19937_64 random(50);
  const AmountNotation notation{",", "."};
  for (int i = 0; i < 500; ++i) {
    const RandomAmount amount = random_amount(random, notation);
    // Multiples of four get a minus sign. Even steps take " kg" with a space and odd steps take
    // "km" with none, so a signed amount always carries kg.
    const std::string text = (i % 4 == 0 ? "-" : "") + amount.written + (i % 2 == 0 ? " kg" : "km");
    const std::optional<std::string> spoken = zh::measure::parse(text);
    ASSERT_TRUE(spoken) << text;
    const std::string words = zh::number_to_words(amount.whole);
    // This is only a containment check, because a sign word can come before the whole part and the
    // unit and fraction come after it.
    EXPECT_NE(spoken->find(words), std::string::npos) << text;
    if (!amount.fraction.empty()) {
      EXPECT_NE(spoken->find(zh::spell_digits(amount.fraction)), std::string::npos) << text;
    }
    // A word or a mark added before or after leaves the quantity unread.
    EXPECT_EQ(zh::measure::parse("x" + text), std::nullopt) << text;
    EXPECT_EQ(zh::measure::parse(text + "!"), std::nullopt) << text;
  }
}

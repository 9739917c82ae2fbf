/*
 * Tests NumberValues, which lists the numeric values found in tokenized text as normalized
 * strings, using CleanupGuard::tokenize to make the tokens. Spoken number words combine into one
 * value. Written digits lose group commas and leading zeros. A value with no plain decimal form,
 * such as a vulgar fraction, is marked with a leading '#'.
 */
#include "app/Refinement/CleanupGuard.h"
#include "app/Refinement/NumberValues.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvane {
namespace {

using Values = std::vector<std::string>;

// Worked rows: "twenty one thousand three hundred" is 21 × 1000 + 300 = 21300, and "twenty five
// hundred" is 25 × 100 = 2500. "nineteen eighty four" stays two values, 19 and 84, while "2 100"
// joins into 2100. A dotted version keeps every part, "1.2.3". "a hundred" is 100, but "the
// hundred" yields nothing.
TEST(NumberValues, ReadsSpokenAndWrittenNumbers) {
  const struct {
    const char* text;
    Values values;
  } cases[] = {
      {"two hundred and five", {"205"}},
      {"a hundred people", {"100"}},
      {"twenty one thousand three hundred", {"21300"}},
      {"twenty five hundred", {"2500"}},
      {"three million two", {"3000002"}},
      {"two point five six", {"2.56"}},
      {"point five", {"0.5"}},
      {"version one point two point three", {"1.2.3"}},
      {"five six", {"5", "6"}},
      {"nineteen eighty four", {"19", "84"}},
      {"call 1,000,000 people", {"1000000"}},
      {"1,000.50 and 007", {"1000.5", "7"}},
      {"2 100", {"2100"}},
      {"v 1.2.0", {"1.2.0"}},
      {"a cat and the hundred", {}},
      {"\u0662\u0665", {"25"}},  // Arabic-Indic digits
      {"\u00bd", {"#\u00bd"}},   // a vulgar fraction has no plain decimal value
  };
  for (const auto& c : cases)
    EXPECT_EQ(NumberValues::in(CleanupGuard::tokenize(c.text)), c.values) << c.text;
}

// isNumericToken accepts a decimal and a vulgar fraction but not an ordinal or the empty string.
// ofDigits trims "2.0" to "2" and gives nullopt for a fraction.
TEST(NumberValues, NumericTokens) {
  EXPECT_TRUE(NumberValues::isNumericToken("2.5"));
  EXPECT_TRUE(NumberValues::isNumericToken("\u00bd"));
  EXPECT_FALSE(NumberValues::isNumericToken("1st"));
  EXPECT_FALSE(NumberValues::isNumericToken(""));
  EXPECT_EQ(NumberValues::ofDigits("0"), "0");
  EXPECT_EQ(NumberValues::ofDigits("2.0"), "2");
  EXPECT_EQ(NumberValues::ofDigits("\u00bd"), std::nullopt);
}

}  // namespace
}  // namespace tolvane

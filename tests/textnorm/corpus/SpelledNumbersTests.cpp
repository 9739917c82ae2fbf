// Number words read as values by the tests themselves, in English, German
// and Spanish.

#include "tests/textnorm/corpus/SpelledNumbers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace textnorm::corpus {
namespace {

TEST(SpelledNumbers, RunsOfNumberWordsHoldTheValuesOfTheirStretches) {
  struct Case {
    const char* language;
    const char* text;
    // Per run, per word: the values of the stretches that begin there.
    std::vector<std::vector<std::vector<std::string>>> runs;
  };
  const Case cases[] = {
      // A joining word holds no value of its own.
      {"en",
       "Twenty-five men, one hundred and five days",
       {{{"20", "25"}, {"5"}}, {{"1", "100", "105"}, {"100", "105"}, {}, {"5"}}}},
      // Counts said one after another are no sum; a year is said in pairs.
      {"en",
       "twenty thirty people in nineteen oh five",
       {{{"20", "2030"}, {"30"}}, {{"19", "1905"}, {"0", "5"}, {"5"}}}},
      {"en",
       "two point five million, the first and the nineties",
       {{{"2", "2.5"}, {}, {"5", "5000000"}, {"1000000"}}, {{"1"}}, {{"90"}}}},
      {"en", "Someone gave none of them a tone.", {}},
      // German compounds, with umlauts or without, ordinals and scales.
      {"de", "Dreiundzwanzig, fünfhundertzwölf und zweitausendeins", {{{"23"}}, {{"512"}}, {{"2001"}}}},
      {"de",
       "zwei Millionen, drei komma fuenf, der dritte und am zwanzigsten",
       {{{"2", "2000000"}, {"1000000"}}, {{"3", "3.5"}, {}, {"5"}}, {{"3"}}, {{"20"}}}},
      {"de", "neunzehnhundertneunzig dreissig Zweifel einmal", {{{"1990"}, {"30"}}}},
      // Scales past the milliarde; a count past the 64-bit range holds no value.
      {"de",
       "drei Billiarden fünf Billionen und zehn Trillionen",
       {{{"3", "3000000000000000", "3000000000000005", "3005000000000000"},
         {"1000000000000000", "1000000000000005", "1005000000000000"},
         {"5", "5000000000000"},
         {"1000000000000"}},
        {{"10"}, {"1000000000000000000"}}}},
      // Spanish, with accents or without.
      {"es",
       "Veintidós, doscientos treinta y cuatro, dieciséis",
       {{{"22"}}, {{"200", "230", "234"}, {"30", "34"}, {}, {"4"}}, {{"16"}}}},
      {"es",
       "dos mil y la tercera vez; cinco coma dos",
       {{{"2", "2000"}, {"1000"}}, {{"3"}}, {{"5", "5.2"}, {}, {"2"}}}},
      {"es", "el noventa por ciento, ciento diez", {{{"90"}}, {{"100", "110"}, {"10"}}}},
  };
  for (const Case& c : cases) {
    std::vector<std::vector<std::vector<std::string>>> runs;
    for (const SpelledNumber& run : spelledNumbers(c.text, c.language)) runs.push_back(run.valuesByWord);
    EXPECT_EQ(runs, c.runs) << c.language << ": " << c.text;
  }
}

TEST(SpelledNumbers, RunsKnowWhereTheyStand) {
  const std::string text = "Es kamen zwei und dreißig Leute.";
  const std::vector<SpelledNumber> runs = spelledNumbers(text, "de");
  ASSERT_EQ(runs.size(), 2U);
  EXPECT_EQ(text.substr(runs[0].position, runs[0].length), "zwei");
  EXPECT_EQ(text.substr(runs[1].position, runs[1].length), "dreißig");
}

}  // namespace
}  // namespace textnorm::corpus

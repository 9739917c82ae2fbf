// Every sentence with digits of the installed quotation collection, read to
// words by the code route and written back by the spoken-to-written sentence
// entry: each number comes back with its value (in any format) or stays
// words; a number written back whose value the sentence does not hold is a
// fault, a value nobody wrote.

#include "tests/textnorm/corpus/InstalledQuotations.h"
#include "tests/textnorm/corpus/WrittenNumbers.h"
#include "textnorm/dive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace textnorm::corpus {
namespace {

std::string returnedText(char* returned) {
  std::string copy = returned != nullptr ? returned : "(null)";
  dive_free_string(returned);
  return copy;
}

void addValues(const std::string& text, std::set<std::string>& values) {
  for (const WrittenNumber& number : writtenNumbers(text)) {
    values.insert(number.value);
    if (!number.alternative.empty()) values.insert(number.alternative);
  }
}

bool holds(const std::set<std::string>& values, const WrittenNumber& number) {
  return values.contains(number.value) || (!number.alternative.empty() && values.contains(number.alternative));
}

TEST(CorpusNumbersReadBack, WrittenNumbersAreValuesWhateverTheirFormat) {
  struct Case {
    const char* text;
    std::vector<std::string> values;
    std::vector<std::string> alternatives;
  };
  const Case cases[] = {
      {"1,000 and 1000 and 01000", {"1000", "1000", "1000"}, {"", "", ""}},
      {"$2.50, 0.5 and 3.", {"2.5", "0.5", "3"}, {"", "", ""}},
      {"$0.60, $0.05 and 0.60", {"0.6", "0.05", "0.6"}, {"60", "5", ""}},
      {"5 million, 1.25 billion, 2-thousand, 7 millionths", {"5", "1.25", "2", "7"},
       {"5000000", "1250000000", "2000", ""}},
      {"9:00 or 09:00:00, 0 or 00", {"9", "9", "0", "0"}, {"", "", "", ""}},
      {"10:30 on 12/25, 1,2,3 and 3.2.1", {"10", "30", "12", "25", "1", "2", "3", "3.2", "1"},
       {"", "", "", "", "", "", "", "", ""}},
      {"no digits", {}, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> values;
    std::vector<std::string> alternatives;
    for (const WrittenNumber& number : writtenNumbers(c.text)) {
      values.push_back(number.value);
      alternatives.push_back(number.alternative);
    }
    EXPECT_EQ(values, c.values) << c.text;
    EXPECT_EQ(alternatives, c.alternatives) << c.text;
  }
}

TEST(CorpusNumbersReadBack, RomanNumeralsAreValuesToo) {
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"World War II, Section XII and Chapter XIV", {"2", "12", "14"}},
      {"World War I; Henry V, MCMXCIV", {"1", "5", "1994"}},
      {"I think, so I am; a V shape; CIVIL, Mix and DIM", {}},
  };
  for (const auto& [text, values] : cases) EXPECT_EQ(romanNumeralValues(text), values) << text;
}

TEST(CorpusNumbersReadBack, EveryNumberComesBackWithItsValueOrAsWords) {
  const InstalledQuotations corpus = installedQuotations(FORTUNES_PIN);
  ASSERT_TRUE(corpus.error.empty()) << corpus.error;
  ASSERT_FALSE(corpus.sentencesWithDigits.empty());

  std::size_t sameValue = 0;
  std::size_t stayedWords = 0;
  std::size_t differentValue = 0;
  for (const std::string& sentence : corpus.sentencesWithDigits) {
    const std::string reading = returnedText(dive_tn_normalize_sentence(sentence.c_str()));
    const std::string written = returnedText(dive_normalize_sentence(reading.c_str()));
    // The values the sentence holds: its digits, its Roman numerals, and the
    // number words its author wrote as the spoken-to-written entry writes them.
    std::set<std::string> held;
    addValues(sentence, held);
    addValues(returnedText(dive_normalize_sentence(sentence.c_str())), held);
    for (std::string& value : romanNumeralValues(sentence)) held.insert(std::move(value));
    std::set<std::string> writtenBack;
    addValues(written, writtenBack);
    for (const WrittenNumber& number : writtenNumbers(sentence)) {
      ++(holds(writtenBack, number) ? sameValue : stayedWords);
    }
    for (const WrittenNumber& number : writtenNumbers(written)) {
      if (holds(held, number)) continue;
      ++differentValue;
      ADD_FAILURE() << "a value the sentence does not hold: " << number.value << "\n  sentence: " << sentence
                    << "\n  reading: " << reading << "\n  written back: " << written;
    }
  }
  std::cout << "numbers of " << corpus.sentencesWithDigits.size() << " sentences: same value " << sameValue
            << ", stayed words " << stayedWords << ", different value " << differentValue << "\n";
  EXPECT_EQ(differentValue, 0U);
}

}  // namespace
}  // namespace textnorm::corpus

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
#include <cctype>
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

std::string normalizedAlone(const std::string& words) { return returnedText(dive_normalize(words.c_str())); }

bool isDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isOne(const std::string& word) {
  std::string lower = word;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower == "one";
}

// The values of the number words the author wrote, each run of them read as
// a whole expression and each word alone, whatever the words around them:
// "six" in "in six months" holds 6 even where the sentence's own context
// leaves it a word. Only counts: a lone "one" is as often the pronoun or the
// article of an idiom ("one step closer") and an ordinal a unit or an idiom
// ("thirty second intervals", "at first"), so their values are held only as
// the sentence's own context writes them.
void addWordValues(const std::string& sentence, std::set<std::string>& values) {
  std::vector<std::string> run;
  const auto closeRun = [&] {
    std::string joined;
    for (const std::string& word : run) joined += (joined.empty() ? "" : " ") + word;
    if (!run.empty() && !(run.size() == 1 && isOne(run.front()))) addValues(normalizedAlone(joined), values);
    run.clear();
  };
  std::size_t at = 0;
  while (at < sentence.size()) {
    const std::size_t start = at;
    while (at < sentence.size() && std::isalpha(static_cast<unsigned char>(sentence[at]))) ++at;
    if (at == start) {
      if (sentence[at] != ' ') closeRun();
      ++at;
      continue;
    }
    const std::string word = sentence.substr(start, at - start);
    const std::string alone = normalizedAlone(word);
    if (!isDigits(alone)) {
      closeRun();
      continue;
    }
    if (!isOne(word)) addValues(alone, values);
    run.push_back(word);
  }
  closeRun();
}

bool holds(const std::set<std::string>& values, const WrittenNumber& number) {
  return values.contains(number.value) || (!number.alternative.empty() && values.contains(number.alternative));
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
    // number words its author wrote, as the spoken-to-written entry writes
    // them in the sentence and as each reads alone.
    std::set<std::string> held;
    addValues(sentence, held);
    addValues(returnedText(dive_normalize_sentence(sentence.c_str())), held);
    addWordValues(sentence, held);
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

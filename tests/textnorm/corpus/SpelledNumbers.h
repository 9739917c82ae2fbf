#pragma once
// Numbers written in words in English, German or Spanish, read as values by
// the tests themselves, so that what a text holds is known without asking
// the library under test: "twenty-five", "fünfundzwanzig" and
// "veinticinco" hold 25; "dritte" and "tercera" 3; "nineteen ninety" 1990.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace textnorm::corpus {

// One run of number words (a decimal word such as "point" or "Komma" may
// join two of them).
struct SpelledNumber {
  std::size_t position = 0;  // of the run's first character in the text
  std::size_t length = 0;    // bytes up to the end of its last word
  // The values the run's words hold, from its first word on: for each word,
  // the values of the run's valid stretches that begin there ("twenty five"
  // holds 25 at "twenty", 20 too, and 5 at "five"; a joining word such as
  // "and" or "point" none). A stretch that is no count as said ("twenty
  // thirty") adds only its words' own values, or a year said in pairs.
  std::vector<std::vector<std::string>> valuesByWord;
};

// The runs of number words of a text in the language ("en", "de", "es");
// letters are compared without case, German umlauts and ß also as the
// ASCII spellings "ue" and "ss", Spanish accents also without them.
std::vector<SpelledNumber> spelledNumbers(std::string_view text, std::string_view language);

}  // namespace textnorm::corpus

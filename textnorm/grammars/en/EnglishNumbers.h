#pragma once

// English number words as transducers from digits, assembled from the code
// route's own words (chunk_to_words and the digit names), so that both
// routes read a number alike.

#include "textnorm/grammars/en/GrammarAlgebra.h"

#include <string>
#include <string_view>

namespace textnorm::grammars::en {

// How the last group of three digits is read.
enum class LastGroup {
  Plain,       // 1105: one thousand one hundred five (number_to_words)
  AndHundred,  // 1105: one thousand one hundred and five (number_to_words_and)
  Money,       // 1005: one thousand and five (money::amount_words)
};

// Positive integers written without leading zero, in `minGroups` to
// `maxGroups` groups of three digits (at most seven, up to quintillions) with
// `separator` ("" or ",") between groups; the first group has one to three
// digits.
Fst integerWords(LastGroup style, std::string_view separator, int minGroups, int maxGroups);

// The integers above in a single run of digits of one to `maxDigits` digits.
Fst unseparatedWords(LastGroup style, int maxDigits);

// 0 to 99 as two ASCII digits: 7 to "07".
std::string twoDigits(int n);

// One ASCII digit, kept as it is.
Fst digit();

// "0" to "zero".
Fst zeroWord();

// One ASCII digit to its word.
Fst digitWord();

// One or more digits, each read as its word: "07" to "zero seven".
Fst spelledDigits();

// Cardinal words to ordinal words: the last word becomes its ordinal
// ("twenty one" to "twenty first"), as the code route's ordinal tagger does.
Fst lastWordOrdinal();

}  // namespace textnorm::grammars::en

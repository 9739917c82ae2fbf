/*
 * Maps one German digit word to its digit character, with "ein", "eins" and "eine" all giving 1,
 * and gives nothing for any other word; the match is exact, so only lowercase words are found.
 */
#include "textnorm/src/itn/de/Digits.h"

#include <utility>

namespace textnorm::itn::de {

std::optional<char> digit_word(std::string_view word) {
  static constexpr std::pair<std::string_view, char> DIGITS[] = {
      {"null", '0'}, {"ein", '1'}, {"eins", '1'},  {"eine", '1'}, {"zwei", '2'}, {"drei", '3'},
      {"vier", '4'}, {"fünf", '5'}, {"sechs", '6'}, {"sieben", '7'}, {"acht", '8'}, {"neun", '9'},
  };
  for (const auto& [spoken, digit] : DIGITS) {
    if (word == spoken) return digit;
  }
  return std::nullopt;
}

}  // namespace textnorm::itn::de

/*
 * Joins spoken telephone digits into one written number. A run of Devanagari digit words, or of
 * the English digit names, that adds up to at least four digits becomes one piece of Devanagari
 * digits. A plus word before such a run gives a two-digit country code, a space and then the rest.
 * Every other word is copied unchanged.
 */
#include "textnorm/src/itn/hi/PassText.h"
#include "textnorm/src/itn/hi/Passes.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <array>
#include <vector>

namespace textnorm::itn::hi::telephone {

namespace {

// Ordered by digit value, so the index of a match is the digit itself.
constexpr std::array<std::string_view, 10> kEnglishDigits{
    "zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine",
};

// A telephone number has at least this many digits.
constexpr std::size_t kFewestDigits = 4;

// Every Devanagari digit is three bytes of UTF-8.
constexpr std::size_t kDigitBytes = 3;

bool isPlusWord(std::string_view word) { return word == "+" || word == "plus" || word == "प्लस"; }

}  // namespace

std::optional<std::string_view> english_digit_to_devanagari(std::string_view word) {
  for (std::size_t d = 0; d < kEnglishDigits.size(); ++d) {
    if (word == kEnglishDigits[d]) return cardinal::to_devanagari_digit(static_cast<int>(d));
  }
  return std::nullopt;
}

std::optional<std::pair<std::string, std::size_t>> try_concat_devanagari_digits(Words words, std::size_t start) {
  std::string digits;
  std::size_t end = start;
  while (end < words.size() && cardinal::is_devanagari_digits(words[end])) digits += words[end++];
  // The check counts bytes, not words: four digits at three bytes each need 12, so "९१ २३" passes
  // and "९१ २" does not.
  if (digits.size() < kFewestDigits * kDigitBytes) return std::nullopt;
  return std::pair{digits, end - start};
}

std::string process(std::string_view text) {
  const std::vector<std::string_view> list = unicode::splitWhiteSpace(text);
  if (list.empty()) return std::string(text);
  const Words words(list);
  std::vector<std::string> pieces;
  std::size_t i = 0;
  while (i < words.size()) {
    if (isPlusWord(words[i])) {
      if (const auto digits = try_concat_devanagari_digits(words, i + 1)) {
        // The country code is always the first two digits, so "प्लस ९१ ९८७६५" gives "+९१ ९८७६५";
        // the index then skips the plus word and every digit word taken.
        pieces.push_back("+" + digits->first.substr(0, 2 * kDigitBytes) + " " + digits->first.substr(2 * kDigitBytes));
        i += 1 + digits->second;
        continue;
      }
    }
    if (cardinal::is_devanagari_digits(words[i])) {
      if (const auto digits = try_concat_devanagari_digits(words, i)) {
        pieces.push_back(digits->first);
        i += digits->second;
        continue;
      }
    }
    std::string english;
    std::size_t end = i;
    for (; end < words.size(); ++end) {
      const std::optional<std::string_view> digit = english_digit_to_devanagari(words[end]);
      if (!digit) break;
      english += *digit;
    }
    if (english.size() >= kFewestDigits * kDigitBytes) {
      pieces.push_back(std::move(english));
      i = end;
      continue;
    }
    // With too few English digits only this word is kept, and the next word starts its own try.
    pieces.emplace_back(words[i]);
    ++i;
  }
  return joinPieces(pieces);
}

}  // namespace textnorm::itn::hi::telephone

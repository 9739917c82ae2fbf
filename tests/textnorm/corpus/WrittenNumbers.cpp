/*
 * Finds numbers written in digits and in Roman numerals, each with its byte position, as reference
 * values for tests. writtenNumbers walks digit strings from left to right, joining thousands
 * groups and a decimal part by the marks it is given. It gives each number a value with leading
 * whole zeros and trailing decimal zeros dropped, and adds a scaled alternative after a scale word
 * or for a fraction after "$". romanNumerals reads words made only of Roman letters.
 */
#include "tests/textnorm/corpus/WrittenNumbers.h"

#include "textnorm/src/tn/en/Taggers.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace textnorm::corpus {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

constexpr std::array<std::pair<std::string_view, std::size_t>, 4> kScales{
    {{"thousand", 3}, {"million", 6}, {"billion", 9}, {"trillion", 12}}};

// Whole and decimal digits without leading zeros of the whole part or
// trailing zeros of the decimal part.
std::string canonical(std::string whole, std::string decimal) {
  // E.g. ("007", "500") → "7.5"; an all-zero or empty whole part becomes "0".
  const std::size_t firstSignificant = whole.find_first_not_of('0');
  whole = firstSignificant == std::string::npos ? "0" : whole.substr(firstSignificant);
  const std::size_t lastSignificant = decimal.find_last_not_of('0');
  decimal = lastSignificant == std::string::npos ? "" : decimal.substr(0, lastSignificant + 1);
  return decimal.empty() ? whole : whole + "." + decimal;
}

// Moves the point right by zeros places, padding the decimal part with zeros: "2.5" and 6 →
// "2500000", "0.05" and 2 → "5".
std::string timesPowerOfTen(const std::string& value, std::size_t zeros) {
  const std::size_t point = value.find('.');
  std::string whole = value.substr(0, point);
  std::string decimal = point == std::string::npos ? "" : value.substr(point + 1);
  decimal.resize(std::max(decimal.size(), zeros), '0');
  whole += decimal.substr(0, zeros);
  return canonical(whole, decimal.substr(zeros));
}

// The scale word's power of ten when one follows at, after spaces or a hyphen.
std::size_t scaleAfter(std::string_view text, std::size_t at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '-')) ++at;
  for (const auto& [word, zeros] : kScales) {
    // Scale words match only in lower case and as whole words, so "millions" and "Million" give 0.
    if (text.substr(at, word.size()) != word) continue;
    const std::size_t end = at + word.size();
    if (end == text.size() || !std::isalpha(static_cast<unsigned char>(text[end]))) return zeros;
  }
  return 0;
}

}  // namespace

std::vector<WrittenNumber> writtenNumbers(std::string_view text, NumberMarks marks) {
  std::vector<WrittenNumber> numbers;
  std::size_t at = 0;
  while (at < text.size()) {
    if (!isDigit(text[at])) {
      ++at;
      continue;
    }
    const std::size_t start = at;
    std::string whole;
    // ".5" after a space or a mark is a decimal with no whole part; after a
    // letter or a digit the point ends a word or joins a version ("3.2.1").
    const bool bareDecimal = start > 0 && text[start - 1] == '.' &&
                             (start == 1 || !std::isalnum(static_cast<unsigned char>(text[start - 2])));
    while (at < text.size() && isDigit(text[at])) whole += text[at++];
    // E.g. " .5 million" gives value "0.5" and alternative "500000".
    if (bareDecimal) {
      WrittenNumber fraction{canonical("0", whole), start, {}, {}, whole};
      if (const std::size_t zeros = scaleAfter(text, at)) fraction.alternative = timesPowerOfTen(fraction.value, zeros);
      numbers.push_back(std::move(fraction));
      continue;
    }
    std::vector<std::string> groups{whole};
    // A group mark joins thousands only before exactly three digits.
    while (at + 3 < text.size() && text[at] == marks.group && isDigit(text[at + 1]) && isDigit(text[at + 2]) &&
           isDigit(text[at + 3]) && (at + 4 == text.size() || !isDigit(text[at + 4]))) {
      groups.emplace_back(text.substr(at + 1, 3));
      whole.append(groups.back());
      at += 4;
    }
    std::string decimal;
    // With groupElsewhereIsDecimal, a group mark not taken as a thousands mark reads as the
    // decimal mark: with "," as the group mark, "3,14" → 3.14, but "3,141" → 3141.
    if (at + 1 < text.size() && (text[at] == marks.decimal || (marks.groupElsewhereIsDecimal && text[at] == marks.group)) && isDigit(text[at + 1])) {
      ++at;
      while (at < text.size() && isDigit(text[at])) decimal += text[at++];
    }
    // The zero minutes or seconds of a clock time ("9:00") are its format:
    // "nine" written back as "09:00" adds no number.
    const bool zeroClockField =
        start > 0 && text[start - 1] == ':' && decimal.empty() && whole.find_first_not_of('0') == std::string::npos;
    if (zeroClockField) continue;
    // The last member keeps the digits without marks: "1,234.50" gives "123450" there and value
    // "1234.5".
    WrittenNumber number{canonical(whole, decimal), start, {}, {}, whole + decimal};
    if (!decimal.empty()) groups.push_back(decimal);
    // parts are listed only for a number written in more than one group; "1,234.50" gives "1",
    // "234", "50", because each part loses only its leading zeros.
    if (groups.size() > 1) {
      for (const std::string& group : groups) number.parts.push_back(canonical(group, ""));
    }
    if (const std::size_t zeros = scaleAfter(text, at)) {
      number.alternative = timesPowerOfTen(number.value, zeros);
    } else if (start > 0 && text[start - 1] == '$' && number.value.starts_with("0.")) {
      // A fraction after "$" also reads as cents: "$0.25" → alternative "25".
      number.alternative = timesPowerOfTen(number.value, 2);
    }
    numbers.push_back(std::move(number));
  }
  return numbers;
}

std::vector<WrittenNumber> romanNumerals(std::string_view text) {
  const auto letterValue = [](char c) -> int {
    switch (c) {
      case 'I': return 1;
      case 'V': return 5;
      case 'X': return 10;
      case 'L': return 50;
      case 'C': return 100;
      case 'D': return 500;
      case 'M': return 1000;
      default: return 0;
    }
  };
  std::vector<WrittenNumber> values;
  bool afterCapitalisedWord = false;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && !std::isalnum(static_cast<unsigned char>(text[at]))) ++at;
    const std::size_t start = at;
    while (at < text.size() && std::isalnum(static_cast<unsigned char>(text[at]))) ++at;
    const std::string_view word = text.substr(start, at - start);
    if (word.empty()) break;
    const bool numeral = std::all_of(word.begin(), word.end(), [&](char c) { return letterValue(c) != 0; });
    const bool lone = word == "I" || word == "V" || word == "X";
    // A word of two or more Roman letters counts anywhere. A lone I, V or X counts only right
    // after a word that starts with a capital ("Chapter V"), and a lone L, C, D or M never counts.
    if (numeral && (word.size() >= 2 || (lone && afterCapitalisedWord))) {
      // Subtractive notation: a letter worth less than the next is taken away.
      int total = 0;
      for (std::size_t i = 0; i < word.size(); ++i) {
        const int value = letterValue(word[i]);
        // E.g. "XIV" → 10 − 1 + 5 = 14.
        total += i + 1 < word.size() && value < letterValue(word[i + 1]) ? -value : value;
      }
      // The total is kept only where roman::numeral_letters(total) equals the word as written.
      if (total > 0 && textnorm::tn::en::roman::numeral_letters(total) == word) values.push_back({std::to_string(total), start, {}, {}, {}});
    }
    // Set from every word, numerals included.
    afterCapitalisedWord = std::isupper(static_cast<unsigned char>(word.front())) != 0;
  }
  return values;
}

}  // namespace textnorm::corpus

#include "tests/textnorm/corpus/WrittenNumbers.h"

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
  const std::size_t firstSignificant = whole.find_first_not_of('0');
  whole = firstSignificant == std::string::npos ? "0" : whole.substr(firstSignificant);
  const std::size_t lastSignificant = decimal.find_last_not_of('0');
  decimal = lastSignificant == std::string::npos ? "" : decimal.substr(0, lastSignificant + 1);
  return decimal.empty() ? whole : whole + "." + decimal;
}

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
    if (text.substr(at, word.size()) != word) continue;
    const std::size_t end = at + word.size();
    if (end == text.size() || !std::isalpha(static_cast<unsigned char>(text[end]))) return zeros;
  }
  return 0;
}

}  // namespace

std::vector<WrittenNumber> writtenNumbers(std::string_view text) {
  std::vector<WrittenNumber> numbers;
  std::size_t at = 0;
  while (at < text.size()) {
    if (!isDigit(text[at])) {
      ++at;
      continue;
    }
    const std::size_t start = at;
    std::string whole;
    while (at < text.size() && isDigit(text[at])) whole += text[at++];
    // A comma groups thousands only before exactly three digits.
    while (at + 3 < text.size() && text[at] == ',' && isDigit(text[at + 1]) && isDigit(text[at + 2]) &&
           isDigit(text[at + 3]) && (at + 4 == text.size() || !isDigit(text[at + 4]))) {
      whole.append(text.substr(at + 1, 3));
      at += 4;
    }
    std::string decimal;
    if (at + 1 < text.size() && text[at] == '.' && isDigit(text[at + 1])) {
      ++at;
      while (at < text.size() && isDigit(text[at])) decimal += text[at++];
    }
    // The zero minutes or seconds of a clock time ("9:00") are its format:
    // "nine" written back as "09:00" adds no number.
    const bool zeroClockField =
        start > 0 && text[start - 1] == ':' && decimal.empty() && whole.find_first_not_of('0') == std::string::npos;
    if (zeroClockField) continue;
    WrittenNumber number{canonical(whole, decimal), {}};
    if (const std::size_t zeros = scaleAfter(text, at)) number.scaled = timesPowerOfTen(number.value, zeros);
    numbers.push_back(std::move(number));
  }
  return numbers;
}

}  // namespace textnorm::corpus

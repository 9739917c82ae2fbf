/*
 * Turns a token list into the canonical values of the numbers in it. `in` walks the tokens. A
 * numeric token may absorb following three-digit groups and is read by ofDigits. Other tokens are
 * tried by readWords, which parses English number words and "point" fractions. Both paths end in
 * canonical, which strips leading zeros from the whole part and trailing zeros from a lone
 * fraction. ICU supplies the UTF-8 decoding and the Unicode number categories.
 */
#include "app/Refinement/NumberValues.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <array>
#include <cstdint>
#include <string_view>

namespace tolvane::NumberValues {
namespace {

// Code points of a UTF-8 token.
std::vector<UChar32> codePoints(const std::string& text) {
  std::vector<UChar32> out;
  int32_t i = 0;
  const auto length = static_cast<int32_t>(text.size());
  while (i < length) {
    UChar32 c;
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), i, length, c);
    // Malformed UTF-8 makes U8_NEXT yield a negative value, and U+FFFD takes its place; that
    // character is not a number, so the token is then not numeric.
    out.push_back(c < 0 ? 0xFFFD : c);
  }
  return out;
}

std::string stripLeadingZeros(const std::string& digits) {
  const auto first = digits.find_first_not_of('0');
  // All zeros, or an empty string, gives "0", so "000" reads as zero rather than as nothing.
  return first == std::string::npos ? "0" : digits.substr(first);
}

// Requires at least one group, since front is read. Examples: {"007","500"} gives "7.5",
// {"1","000"} gives "1", and {"01","02","03"} gives "1.02.03".
std::string canonical(const std::vector<std::string>& groups) {
  std::string out = stripLeadingZeros(groups.front());
  if (groups.size() == 2) {
    std::string fraction = groups[1];
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    if (!fraction.empty()) out += "." + fraction;
    return out;
  }
  // Three or more groups are a version or a date, not a decimal: kept as written.
  for (std::size_t g = 1; g < groups.size(); ++g) out += "." + groups[g];
  return out;
}

enum class WordKind { unit, teen, tens, hundred, scale, none };

struct NumberWord {
  WordKind kind;
  uint64_t value;
};

// Matches one whole lower-case word exactly, so "Two" or "twenty-one" classify as none. The value
// comes from the array index, for example "forty" is index 2 of tens, giving 20 + 10 × 2 = 40.
NumberWord classify(std::string_view word) {
  static constexpr std::array<std::string_view, 10> units = {
      "zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
  static constexpr std::array<std::string_view, 10> teens = {
      "ten", "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
  static constexpr std::array<std::string_view, 8> tens = {
      "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};
  for (std::size_t k = 0; k < units.size(); ++k)
    if (word == units[k]) return {WordKind::unit, k};
  for (std::size_t k = 0; k < teens.size(); ++k)
    if (word == teens[k]) return {WordKind::teen, 10 + k};
  for (std::size_t k = 0; k < tens.size(); ++k)
    if (word == tens[k]) return {WordKind::tens, 20 + 10 * k};
  if (word == "hundred") return {WordKind::hundred, 100};
  if (word == "thousand") return {WordKind::scale, 1'000};
  if (word == "million") return {WordKind::scale, 1'000'000};
  if (word == "billion") return {WordKind::scale, 1'000'000'000};
  if (word == "trillion") return {WordKind::scale, 1'000'000'000'000};
  return {WordKind::none, 0};
}

// The words below a hundred, which are the only ones that may follow "and".
bool isSmall(WordKind kind) { return kind == WordKind::unit || kind == WordKind::teen || kind == WordKind::tens; }

// Reads English number words from tokens[i]: "two hundred and five",
// "twenty one thousand", "a hundred", "two point five six". Returns the
// canonical value and moves `i` past the words, or nothing (and leaves `i`)
// when no number starts there. Two plain numbers in a row ("five six") are
// two numbers.
std::optional<std::string> readWords(const std::vector<std::string>& tokens, std::size_t& i) {
  const std::size_t n = tokens.size();
  auto kindAt = [&](std::size_t k) { return k < n ? classify(tokens[k]).kind : WordKind::none; };

  std::size_t k = i;
  uint64_t total = 0;
  uint64_t current = 0;
  // Scale words must strictly decrease. "two million three thousand" is read whole, while in "two
  // thousand three million" reading stops at "million".
  uint64_t lastScale = UINT64_MAX;
  WordKind previous = WordKind::none;
  bool any = false;

  // "a" counts as one only before "hundred" or a scale word. So "a hundred" gives 100, and a lone
  // "a" is not a number.
  if (k < n && tokens[k] == "a" && (kindAt(k + 1) == WordKind::hundred || kindAt(k + 1) == WordKind::scale)) {
    current = 1;
    previous = WordKind::unit;
    any = true;
    ++k;
  }
  while (k < n) {
    std::size_t next = k;
    // "and" is stepped over only between a hundred or scale word and a following word below a
    // hundred, as in "two hundred and five". Anywhere else it classifies as none and ends the
    // number.
    if (tokens[k] == "and" && (previous == WordKind::hundred || previous == WordKind::scale) && isSmall(kindAt(k + 1)))
      ++next;
    const NumberWord word = classify(tokens[next]);
    bool takes = false;
    switch (word.kind) {
      case WordKind::unit:
        // A nonzero unit may follow a tens word ("twenty one" gives 21). A unit after a unit or a
        // teen ends the number, so "five six" yields two values.
        takes = previous == WordKind::none || previous == WordKind::hundred || previous == WordKind::scale ||
                (previous == WordKind::tens && word.value > 0);
        if (takes) current += word.value;
        break;
      case WordKind::teen:
      case WordKind::tens:
        takes = previous == WordKind::none || previous == WordKind::hundred || previous == WordKind::scale;
        if (takes) current += word.value;
        break;
      case WordKind::hundred:
        // Multiplies only a nonzero amount below 100 that is not already a hundred. So "twelve
        // hundred" gives 1200, and "hundred" alone or "two hundred hundred" stops.
        takes = previous != WordKind::none && previous != WordKind::hundred && current > 0 && current < 100;
        if (takes) current *= 100;
        break;
      case WordKind::scale:
        // Folds the running amount into the total. For "twenty one thousand five", total becomes
        // 21000 and current 5, giving 21005.
        takes = previous != WordKind::none && previous != WordKind::scale && current > 0 && word.value < lastScale;
        if (takes) {
          total += current * word.value;
          current = 0;
          lastScale = word.value;
        }
        break;
      case WordKind::none:
        break;
    }
    // On a rejected word, k is not advanced, so that word, or an unused "and" before it, is left
    // for the caller.
    if (!takes) break;
    previous = word.kind;
    any = true;
    k = next + 1;
  }

  std::vector<std::string> groups;
  // The completed scale parts plus the part still being built.
  if (any) groups.push_back(std::to_string(total + current));
  // "point" + digit words: a fraction; a further "point" starts another group.
  while (k + 1 < n && tokens[k] == "point" && kindAt(k + 1) == WordKind::unit) {
    if (groups.empty()) groups.push_back("0");
    std::string digits;
    ++k;
    while (k < n && kindAt(k) == WordKind::unit) digits += static_cast<char>('0' + classify(tokens[k++]).value);
    groups.push_back(digits);
  }
  // No words and no fraction were found, so i stays put and `in` moves past the token itself.
  if (groups.empty()) return std::nullopt;
  i = k;
  return canonical(groups);
}

// With count set to the text's size, this only checks that every byte is an ASCII digit, and an
// empty text passes.
bool isAsciiDigits(std::string_view text, std::size_t count) {
  if (text.size() != count) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// A token that continues a digit group: "000", or "000.5" for the last group.
bool continuesGroup(const std::string& token) {
  // "000" and "000.5" continue a group. "00", "0000" and "000." do not.
  const auto dot = token.find('.');
  if (dot == std::string::npos) return isAsciiDigits(token, 3);
  if (!isAsciiDigits(std::string_view(token).substr(0, dot), 3)) return false;
  const std::string_view fraction = std::string_view(token).substr(dot + 1);
  return !fraction.empty() && isAsciiDigits(fraction, fraction.size());
}

// One to three ASCII digits and no period. So "1" can begin "1 000 000", but "1234" cannot.
bool leadsGroup(const std::string& token) {
  return token.find('.') == std::string::npos && !token.empty() && token.size() <= 3 &&
         isAsciiDigits(token, token.size());
}

}  // namespace

// Each code point must be a period or fall in Unicode category N. A token made only of periods
// passes here, but ofDigits later rejects it.
bool isNumericToken(const std::string& token) {
  if (token.empty()) return false;
  for (UChar32 c : codePoints(token))
    if (c != '.' && (U_GET_GC_MASK(c) & U_GC_N_MASK) == 0) return false;
  return true;
}

std::optional<std::string> ofDigits(const std::string& token) {
  if (!isNumericToken(token)) return std::nullopt;
  std::vector<std::string> groups(1);
  // Each period opens a new group. Every other code point must be a decimal digit in any script
  // and is stored as the ASCII digit of its value.
  for (UChar32 c : codePoints(token)) {
    if (c == '.') {
      groups.emplace_back();
      continue;
    }
    const int32_t digit = u_charDigitValue(c);
    if (u_charType(c) != U_DECIMAL_DIGIT_NUMBER || digit < 0) return std::nullopt;
    groups.back() += static_cast<char>('0' + digit);
  }
  // A leading, trailing or doubled period leaves an empty group, so ".5" and "1..2" are rejected.
  for (const std::string& group : groups)
    if (group.empty()) return std::nullopt;
  return canonical(groups);
}

std::vector<std::string> in(const std::vector<std::string>& tokens) {
  std::vector<std::string> values;
  std::size_t i = 0;
  while (i < tokens.size()) {
    if (isNumericToken(tokens[i])) {
      std::string joined = tokens[i];
      std::size_t next = i + 1;
      // Only a lead of one to three digits absorbs the groups after it. "1" "000" "000" joins to
      // "1000000". "1" "000.5" "000" stops after "1000.5", because joining halts once a period is
      // in.
      if (leadsGroup(joined)) {
        while (next < tokens.size() && joined.find('.') == std::string::npos && continuesGroup(tokens[next]))
          joined += tokens[next++];
      }
      const auto value = ofDigits(joined);
      // A numeric token that ofDigits cannot read, such as a vulgar fraction, is kept as "#" plus
      // the joined text.
      values.push_back(value ? *value : "#" + joined);
      i = next;
      continue;
    }
    // On success, readWords has already moved i past the words it used.
    if (auto value = readWords(tokens, i)) {
      values.push_back(*value);
      continue;
    }
    // The token is neither digits nor number words, so skip it.
    ++i;
  }
  return values;
}

}  // namespace tolvane::NumberValues

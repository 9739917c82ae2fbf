#include "textnorm/src/text/TextEdits.h"
#include "textnorm/src/tn/en/NumberWords.h"
#include "textnorm/src/tn/en/Taggers.h"
#include "textnorm/src/unicode/WhiteSpace.h"

namespace textnorm::tn::en::cardinal {

namespace {

// A number without sign whose commas, if any, group thousands.
std::optional<std::string> parseGrouped(std::string_view t, bool negative) {
  const bool comma = t.find(',') != std::string_view::npos;
  const std::optional<std::string> grouped = without_thousands_commas(t);
  if (!grouped || !is_ascii_digits(*grouped)) return std::nullopt;
  const std::string& digits = *grouped;
  // Codes and long unseparated digit strings are read digit by digit.
  if (!negative && !comma && digits.size() >= 2 && (digits.front() == '0' || digits.size() >= 5)) {
    return spell_digits(digits);
  }
  const std::optional<unsigned __int128> value = parse_digits_u128(digits);
  // Past the "and" reading's range the count has no words of ours.
  if (!value || *value >= kNumberWordsAndLimit) return std::nullopt;
  std::string words = number_to_words_and(*value);
  return negative ? "minus " + words : words;
}

// Numbers of a list written without spaces ("3,1", "13,2,42"): commas that
// group no thousands part numbers, each read on its own with its comma, so
// that no two of them are heard as one.
std::optional<std::string> parseList(std::string_view t) {
  std::string words;
  for (std::string_view item : edit::splitAt(t, ',')) {
    if (!is_ascii_digits(item)) return std::nullopt;
    const std::optional<std::string> spoken = parseGrouped(item, false);
    if (!spoken) return std::nullopt;
    words += (words.empty() ? "" : ", ") + *spoken;
  }
  return words;
}

}  // namespace

std::optional<std::string> parse(std::string_view text) {
  std::string_view t = unicode::trim(text);
  if (t.empty()) return std::nullopt;
  const bool negative = t.front() == '-';
  if (negative) t.remove_prefix(1);
  if (!negative && !without_thousands_commas(t)) return parseList(t);
  return parseGrouped(t, negative);
}

}  // namespace textnorm::tn::en::cardinal

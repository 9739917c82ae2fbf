#include "textnorm/src/tn/en/NumberWords.h"
#include "textnorm/src/tn/en/Taggers.h"
#include "textnorm/src/unicode/WhiteSpace.h"

namespace textnorm::tn::en::cardinal {

std::optional<std::string> parse(std::string_view text) {
  std::string_view t = unicode::trim(text);
  if (t.empty()) return std::nullopt;
  const bool negative = t.front() == '-';
  if (negative) t.remove_prefix(1);
  std::string digits;
  bool comma = false;
  for (char c : t) {
    if (c == ',') {
      comma = true;
    } else if (c >= '0' && c <= '9') {
      digits += c;
    } else {
      return std::nullopt;
    }
  }
  if (digits.empty()) return std::nullopt;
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

}  // namespace textnorm::tn::en::cardinal

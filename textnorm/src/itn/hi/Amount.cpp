/*
 * Reads the spoken amount before a currency or unit name into Devanagari digits. The decimal form
 * around "दशमलव" is tried before the whole-number form.
 */
#include "textnorm/src/itn/hi/Amount.h"

#include <algorithm>

namespace textnorm::itn::hi {

std::optional<std::string> decimalAmount(Words words) {
  // Only the first "दशमलव" counts, and one standing first has no whole part, so that text gives
  // nothing.
  const auto point = std::find(words.begin(), words.end(), std::string_view("दशमलव"));
  if (point == words.end() || point == words.begin()) return std::nullopt;
  const auto at = static_cast<std::size_t>(point - words.begin());
  const Words before = words.subspan(0, at);
  const Words after = words.subspan(at + 1);
  // A point with no digit after it is no decimal ("२." would be written).
  if (after.empty() || !std::all_of(before.begin(), before.end(), cardinal::is_number_word)) return std::nullopt;
  std::string digits;
  for (std::string_view word : after) {
    const std::optional<std::int64_t> digit = cardinal::word_to_value(word);
    // Each word after the point must be one digit from 0 to 9: "दो दशमलव पाँच" gives "२.५", while
    // "दस" after the point rejects the form.
    if (!digit || *digit >= 10) return std::nullopt;
    digits += cardinal::to_devanagari_digit(static_cast<int>(*digit));
  }
  // Being all number words does not guarantee a value, because words_to_number may still refuse
  // the run.
  const std::optional<std::int64_t> integer = cardinal::words_to_number(before);
  if (!integer) return std::nullopt;
  return cardinal::to_devanagari(*integer) + "." + digits;
}

std::optional<std::string> spokenAmount(Words words) {
  if (std::optional<std::string> decimal = decimalAmount(words)) return decimal;
  if (words.empty() || !std::all_of(words.begin(), words.end(), cardinal::is_number_word)) return std::nullopt;
  const std::optional<std::int64_t> value = cardinal::words_to_number(words);
  if (!value) return std::nullopt;
  return cardinal::to_devanagari(*value);
}

}  // namespace textnorm::itn::hi

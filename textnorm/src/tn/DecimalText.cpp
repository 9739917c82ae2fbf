/*
 * Builds the spoken form of a decimal number from a DecimalStyle's words and callbacks. An
 * optional scale word is cut from the end, the rest is split at a decimal mark, and the integer
 * and fraction parts are spoken by the style's two functions.
 */
#include "textnorm/src/tn/DecimalText.h"

#include "textnorm/src/tn/NumberText.h"
#include "textnorm/src/unicode/WhiteSpace.h"

namespace textnorm::tn {

std::string_view cut_scale_word(std::string_view& text, std::span<const std::string_view> words) {
  for (std::string_view word : words) {
    if (!ends_with(text, word)) continue;
    const std::string_view rest = unicode::trim(text.substr(0, text.size() - word.size()));
    // A text that is only the scale word is left whole, and the next word is tried.
    if (rest.empty()) continue;
    text = rest;
    return word;
  }
  return {};
}

std::optional<std::string> read_decimal(std::string_view text, const DecimalStyle& style) {
  std::string_view number = unicode::trim(text);
  if (number.empty()) return std::nullopt;
  const std::string_view scale = cut_scale_word(number, style.scale_words);
  const std::size_t mark = [&] {
    for (char m : style.marks) {
      // The first mark in style order that occurs anywhere in the text wins, and the text is split
      // at that mark's first occurrence.
      if (const std::size_t at = number.find(m); at != std::string_view::npos) return at;
    }
    return std::string_view::npos;
  }();
  if (mark == std::string_view::npos) return std::nullopt;
  std::string_view integer = number.substr(0, mark);
  const std::string_view fraction = number.substr(mark + 1);
  const bool negative = integer.starts_with('-');
  if (negative) integer.remove_prefix(1);
  const std::optional<std::int64_t> value =
      integer.empty() ? std::optional<std::int64_t>(0) : read_plain_digits(integer);
  // Fraction digits are spoken one by one, so any number of them is fine.
  if (!value || fraction.empty() || fraction.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  std::string out;
  if (negative) out.append(style.minus_word).append(" ");
  out += style.integer_words(*value);
  out.append(" ").append(style.point_word).append(" ");
  out += style.fraction_words(fraction);
  if (!scale.empty()) out.append(" ").append(scale);
  return out;
}

}  // namespace textnorm::tn

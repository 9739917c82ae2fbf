#pragma once

// The reading every language's decimal tagger shares: an optional scale word
// at the end, a signed integer part (possibly empty), one decimal mark and
// fraction digits spoken one by one.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace textnorm::tn {

struct DecimalStyle {
  // Tried in order against the end of the text, lower case only.
  std::span<const std::string_view> scale_words;
  // The decimal marks in order of preference: the first the number holds is
  // the one it is split at.
  std::string_view marks;
  std::string_view point_word;
  std::string_view minus_word;
  std::string (*integer_words)(std::int64_t);
  std::string (*fraction_words)(std::string_view);
};

// The scale word ending `text` (one of `words`), cut off with the white
// space before it; a word with nothing before it does not count.
std::string_view cut_scale_word(std::string_view& text, std::span<const std::string_view> words);

std::optional<std::string> read_decimal(std::string_view text, const DecimalStyle& style);

}  // namespace textnorm::tn

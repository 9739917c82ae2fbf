#pragma once

// English inverse text normalization: one spoken expression, or a whole
// dictated sentence, to its written form, the custom rules asked first. No
// entry fails; every answer is a new text.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace textnorm::lib {

struct NormalizeOptions {
  // The most tokens one span of the sentence driver holds; absent means 16,
  // and 0 counts as 1.
  std::optional<std::size_t> max_span = std::nullopt;
  // Number words read as digit groups ("one twenty five" 125).
  bool digit_by_digit = false;
  // The single word "second" is never made "2nd".
  bool keep_second = false;
};

std::string normalize(std::string_view text);
std::string normalize_inner(std::string_view text, bool keep_second);
std::string normalize_with_options(std::string_view text, const NormalizeOptions& options);

std::string normalize_sentence(std::string_view text);
std::string normalize_sentence_with_options(std::string_view text, const NormalizeOptions& options);
std::string normalize_sentence_inner(std::string_view text, std::size_t max_span, bool digit_by_digit,
                                     bool keep_second);

}  // namespace textnorm::lib

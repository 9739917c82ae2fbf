#pragma once

// Case as the later taggers need it: full lower-casing in the root locale
// (language-independent: "İ" becomes "i̇", "ẞ" becomes "ß") and the upper-case
// letter test.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace textnorm::unicode {

// Full Unicode lower-casing of well-formed UTF-8 text; a character may change
// its length ("İ" → "i" + U+0307).
std::string toLowerFull(std::string_view text);

// A text lower-cased as toLowerFull does, remembering where each of its
// positions came from: a match found in the lower-case text can then be cut
// from the text as typed even where a character changed its length.
class LowerCased {
 public:
  explicit LowerCased(std::string_view text);

  const std::string& text() const { return lower_; }

  // The position in the original text of `position`, a character boundary of
  // the lower-case text or its end.
  std::size_t source(std::size_t position) const;

 private:
  std::string lower_;
  std::vector<std::size_t> source_;  // empty: every position is its own (ASCII text)
};

// True for the upper-case letters: A-Z and every other letter of the
// Uppercase_Letter category.
bool isUpperCase(char32_t c);

// True when the first character of `text` is an upper-case letter.
bool startsWithUpperCase(std::string_view text);

}  // namespace textnorm::unicode

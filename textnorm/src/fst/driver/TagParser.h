#pragma once

// Reads tagged-token text as the classifiers write it:
//   tokens { money { currency_maj: "dollars" integer_part: "five" } }
// Names are runs of ASCII letters, digits and underscores. A text value runs
// from the double quote after the colon to the next double quote that is
// followed by a space or ends the text; there are no escapes, so a quote
// inside a value stays in it. A name followed by neither a colon nor a brace
// takes the fields that follow as its nested content. `preserve_order`
// carries no value of its own (":" and a word, "true").
//
// Malformed text is read as far as these rules go and the rest is ignored:
// parsing stops at a character outside a value that cannot start a name, at
// a closing brace that closes no nested list, and below kMaxNestingDepth.

#include "textnorm/src/fst/driver/Val.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace textnorm::fst::driver {

class TagParser {
 public:
  // Deeper nesting than any classifier writes; a deeper list is read as
  // empty, so that no text can exhaust the stack.
  static constexpr std::size_t kMaxNestingDepth = 64;

  explicit TagParser(std::string_view text);

  // The fields from the current position up to a closing brace (not
  // consumed) or the end of the text.
  Fields fields();

  // In characters; only ever moves forward.
  std::size_t position() const { return position_; }

 private:
  Fields fieldsAt(std::size_t depth);
  Fields nestedAt(std::size_t depth);
  std::string textValue();
  bool atEnd() const { return position_ >= characters_.size(); }
  char32_t current() const { return characters_[position_]; }
  void skipWhiteSpace();

  std::u32string characters_;
  std::size_t position_ = 0;
};

}  // namespace textnorm::fst::driver

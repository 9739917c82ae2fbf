#pragma once

// Cutting a sentence into word and punctuation tokens that remember the
// space before them, and joining tokens (or normalized spans) back.

#include <string>
#include <string_view>
#include <vector>

namespace textnorm::lib {

struct Pretoken {
  std::string text;            // never empty
  std::string_view separator;  // "" or " ", one of two constant texts
};

std::vector<Pretoken> pretokenize(std::string_view text);

// Appends `text` after `separator`; with no separator, a closing mark glued
// to a following letter or digit gets a space between them.
void push_detokenized(std::string& output, std::string_view separator, std::string_view text);

// The text of tokens [first, last): the first token's text, then each later
// token's separator and text.
std::string span_text(const std::vector<Pretoken>& tokens, std::size_t first, std::size_t last);

}  // namespace textnorm::lib

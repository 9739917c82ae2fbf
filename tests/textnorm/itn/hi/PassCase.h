#pragma once

// One row of a Hindi pass's table: the text in and the whole text out, and
// the words of a text as the passes' helpers take them.

#include "textnorm/src/unicode/WhiteSpace.h"

#include <string>
#include <string_view>
#include <vector>

struct PassCase {
  std::string in;
  std::string out;
};

inline std::vector<std::string_view> wordsOf(std::string_view text) {
  return textnorm::unicode::splitWhiteSpace(text);
}

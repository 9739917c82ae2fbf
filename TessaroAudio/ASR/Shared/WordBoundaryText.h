#pragma once
// SentencePiece text: the word-boundary marker "▁" (U+2581) read as a space.

#include <string>
#include <string_view>

namespace tessaro {

// `text` with every "▁" replaced by one space.
std::string boundariesAsSpaces(std::string_view text);

}  // namespace tessaro

#pragma once

// The German digit words that the address and telephone taggers read one
// word at a time.

#include <optional>
#include <string_view>

namespace textnorm::itn::de {

std::optional<char> digit_word(std::string_view word);

}  // namespace textnorm::itn::de

#pragma once

// Spanish number words: lower-case ASCII without accents, words apart.

#include <cstdint>
#include <string>
#include <string_view>

namespace textnorm::tn::es {

// Any signed value; negatives read "menos <magnitude>".
std::string number_to_words(std::int64_t n);

// Any magnitude (0 gives the empty text).
std::string unsigned_to_words(std::uint64_t n);

// One group, 0 to 999 (0 gives the empty text; 100 is "cien").
std::string chunk_to_words(std::uint32_t g);

std::string spell_digits(std::string_view text);

}  // namespace textnorm::tn::es

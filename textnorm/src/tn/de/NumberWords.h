#pragma once

// German number words: lower-case ASCII with "ue" and "ss" for umlauts and
// sharp s; compounds written as one word, scales of a million and up apart.

#include <cstdint>
#include <string>
#include <string_view>

namespace textnorm::tn::de {

// Any signed value; negatives read "minus <magnitude>".
std::string number_to_words(std::int64_t n);

// Any magnitude (0 gives the empty text).
std::string unsigned_to_words(std::uint64_t n);

// One group, 0 to 999 (0 gives the empty text).
std::string chunk_to_words(std::uint32_t g);

// 1 to 99.
std::string two_digit_to_words(std::uint8_t a);

std::string spell_digits(std::string_view text);

}  // namespace textnorm::tn::de

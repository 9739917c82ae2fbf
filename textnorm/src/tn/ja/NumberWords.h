#pragma once

// Japanese number words in romaji without long-vowel marks, words apart, on
// the groups of four digits: man (10^4), oku (10^8), kei (10^16).

#include <cstdint>
#include <string>
#include <string_view>

namespace textnorm::tn::ja {

// Any signed value; negatives read "mainasu <magnitude>".
std::string number_to_words(std::int64_t n);

// Any magnitude (0 gives the empty text).
std::string unsigned_to_words(std::uint64_t n);

// One group, 0 to 9999 (0 gives the empty text).
std::string chunk_to_words(std::uint32_t n);

std::string spell_digits(std::string_view text);

}  // namespace textnorm::tn::ja

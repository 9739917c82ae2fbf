#pragma once

// French number words: lower-case ASCII without accents, the tens of a
// compound joined by hyphens, other words apart.

#include <cstdint>
#include <string>
#include <string_view>

namespace textnorm::tn::fr {

// Any signed value; negatives read "moins <magnitude>".
std::string number_to_words(std::int64_t n);

// Any magnitude (0 gives the empty text).
std::string unsigned_to_words(std::uint64_t n);

// One group, 0 to 999 (0 gives the empty text); "cents" takes its s only
// when `plural_allowed`.
std::string chunk_to_words(std::uint32_t g, bool plural_allowed);

std::string spell_digits(std::string_view text);

}  // namespace textnorm::tn::fr

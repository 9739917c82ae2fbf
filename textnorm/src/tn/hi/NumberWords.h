#pragma once

// Hindi number words in a plain ASCII romanization, words apart, on the
// Indian scales: hazaar, lakh, crore, arab (10^9), kharab (10^11).

#include <cstdint>
#include <string>
#include <string_view>

namespace textnorm::tn::hi {

// Any signed value; negatives read "rhin <magnitude>".
std::string number_to_words(std::int64_t n);

// Any magnitude (0 gives the empty text).
std::string unsigned_to_words(std::uint64_t n);

// A count of any size: one word below 100, else "<hundreds> sau <rest>",
// the hundreds themselves counted this way from 10,000 up.
std::string small_number_to_words(std::uint64_t n);

std::string spell_digits(std::string_view text);

}  // namespace textnorm::tn::hi

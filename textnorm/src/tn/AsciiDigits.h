#pragma once

// Digits written otherwise than in ASCII: full-width digits and the
// full-width marks between and after them in Japanese and Chinese text
// ("３：２", "１，０００", "５％"), Devanagari digits in Hindi text ("५००"). The code route's
// taggers read them as the ASCII digits of the same value.

#include <string>
#include <string_view>

namespace textnorm::tn {

// `text` with each such digit or mark as its ASCII twin, all else kept.
std::string with_ascii_digits(std::string_view text);

// True when `text` holds one of them (a digit or a mark).
bool has_other_forms(std::string_view text);

}  // namespace textnorm::tn

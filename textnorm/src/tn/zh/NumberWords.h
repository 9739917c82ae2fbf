#pragma once

// Chinese number words in pinyin without tone marks, words apart, on the
// groups of four digits: wan, yi, zhao, jing.

#include <cstdint>
#include <string>
#include <string_view>

namespace textnorm::tn::zh {

// Any signed value; negatives read "fu <magnitude>".
std::string number_to_words(std::int64_t n);

// Any magnitude (0 gives the empty text).
std::string unsigned_to_words(std::uint64_t n);

// One group, 0 to 9999 (0 gives the empty text).
std::string wan_group_to_words(std::uint16_t n);

std::string spell_digits(std::string_view text);

}  // namespace textnorm::tn::zh

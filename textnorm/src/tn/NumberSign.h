#pragma once

// An abbreviation of "number" before a count ("No. 5", "n.º 3"): elsewhere
// the same letters are a word ("No se encuentra"), so they are read as the
// number word only with the count after them.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace textnorm::tn {

// "<number_word> <count>" for one of `signs`, white space and plain digits;
// nothing for anything else.
std::optional<std::string> read_number_sign(std::string_view text, std::span<const std::string_view> signs,
                                            std::string_view number_word, std::string (*integer_words)(std::int64_t));

}  // namespace textnorm::tn

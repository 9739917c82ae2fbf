#pragma once

// Two counts joined by a colon that is no clock time: a score ("2:1") or a
// ratio ("16:9"), said with the language's word between them ("dos a uno").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace textnorm::tn {

// "<first> <between> <second>" for one to six digits, a colon and one to
// six digits (white space around the colon allowed; a map's "1:25000" is a
// ratio too) that read_clock_time does not read; nothing for anything else.
std::optional<std::string> read_colon_score(std::string_view text, std::string_view between,
                                            std::string (*integer_words)(std::int64_t));

}  // namespace textnorm::tn

#pragma once

// The written ordinal forms Japanese and Chinese share: the prefix "第"
// before digits, and English suffixes ("1st", "3rd").

#include <cstdint>
#include <optional>
#include <string_view>

namespace textnorm::tn {

inline constexpr std::string_view kOrdinalPrefix = "\xE7\xAC\xAC";  // 第

// A value of 1 or more written with an English ordinal suffix ("st", "nd",
// "rd", "th", not checked against the number) after ASCII digits.
std::optional<std::int64_t> read_suffixed_ordinal(std::string_view text);

}  // namespace textnorm::tn

#pragma once

// A whitelist of written forms and their spoken forms, looked up by the
// whole trimmed text, byte for byte.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace textnorm::tn {

using WhitelistTable = std::unordered_map<std::string_view, std::string_view>;

std::optional<std::string> look_up_whole(const WhitelistTable& table, std::string_view text);

}  // namespace textnorm::tn

#pragma once

// The Hindi written-to-spoken taggers: each reads one text and answers its
// spoken form, or nothing when the text is not of its class.

#include <optional>
#include <string>
#include <string_view>

namespace textnorm::tn::hi {

namespace cardinal { std::optional<std::string> parse(std::string_view text); }
namespace ordinal { std::optional<std::string> parse(std::string_view text); }
namespace decimal { std::optional<std::string> parse(std::string_view text); }
namespace whitelist { std::optional<std::string> parse(std::string_view text); }

}  // namespace textnorm::tn::hi

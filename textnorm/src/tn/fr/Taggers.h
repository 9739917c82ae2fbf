#pragma once

// The French written-to-spoken taggers: each reads one text and answers its
// spoken form, or nothing when the text is not of its class.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace textnorm::tn::fr {

// The months' names as the route says them, January first.
namespace date {
inline constexpr std::array<std::string_view, 12> kMonths{
    "janvier", "fevrier", "mars", "avril", "mai", "juin",
    "juillet", "aout", "septembre", "octobre", "novembre", "decembre"};
}  // namespace date

namespace cardinal { std::optional<std::string> parse(std::string_view text); }
namespace ordinal { std::optional<std::string> parse(std::string_view text); }
namespace decimal { std::optional<std::string> parse(std::string_view text); }
// Two quantities joined by a dash ("1914-1918", "5-10 km").
namespace range { std::optional<std::string> parse(std::string_view text); }
// A number after a sign ("§15") or a quantity joined to a word ("20$-Note").
namespace sign { std::optional<std::string> parse(std::string_view text); }
namespace whitelist { std::optional<std::string> parse(std::string_view text); }
namespace telephone {
std::optional<std::string> parse(std::string_view text);
std::vector<std::string> split_phone_groups(std::string_view text);
std::string spell_digit_group(std::string_view group);
}  // namespace telephone
namespace electronic {
std::optional<std::string> parse(std::string_view text);
std::string spell_domain(std::string_view text);
std::string spell_electronic(std::string_view label);
}  // namespace electronic

namespace money {
struct CurrencyInfo {
  std::string_view singular;
  std::string_view plural;
  std::string_view minor_singular;
  std::string_view minor_plural;
  bool feminine;  // "une livre"
};
std::optional<std::string> parse(std::string_view text);
std::optional<std::string> parse_amount(std::string_view text, const CurrencyInfo& currency);
std::string format_currency(std::int64_t major, std::int64_t minor, const CurrencyInfo& currency);
}  // namespace money

namespace measure {
// The spoken names of one unit.
struct UnitInfo {
  std::string_view singular;
  std::string_view plural;
};
// Unit symbols (case-sensitive) to their names, built on first use.
const std::unordered_map<std::string_view, UnitInfo>& UNITS();
std::optional<std::string> parse(std::string_view text);
}  // namespace measure

namespace date {
std::optional<std::string> parse(std::string_view text);
// The words of a year: "zero" for 0, else the number words.
std::string verbalize_year(std::uint32_t year);
}  // namespace date

// A score or a ratio: two counts joined by a colon that is no clock time
// ("2:1" est "deux a un", "16:9" "seize a neuf").
namespace score { std::optional<std::string> parse(std::string_view text); }

namespace time {
std::optional<std::string> parse(std::string_view text);
// The spoken time of hour (0 to 23) and minutes (0 to 59).
std::string format_time(std::uint32_t hour, std::uint32_t minute);
}  // namespace time

}  // namespace textnorm::tn::fr

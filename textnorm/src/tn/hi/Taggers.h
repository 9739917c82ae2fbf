#pragma once

// The Hindi written-to-spoken taggers: each reads one text and answers its
// spoken form, or nothing when the text is not of its class.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace textnorm::tn::hi {

// The months' names as the route says them, January first.
namespace date {
inline constexpr std::array<std::string_view, 12> kMonths{
    "janvari", "farvari", "march", "aprail", "mai", "june",
    "julai", "agast", "sitambar", "aktubar", "navambar", "disambar"};
}  // namespace date

namespace cardinal { std::optional<std::string> parse(std::string_view text); }
namespace ordinal { std::optional<std::string> parse(std::string_view text); }
namespace decimal { std::optional<std::string> parse(std::string_view text); }
// Two quantities joined by a dash ("1914-1918", "5-10 km").
namespace range { std::optional<std::string> parse(std::string_view text); }
// A quantity with its sign joined to a word by a hyphen.
namespace sign { std::optional<std::string> parse(std::string_view text); }
namespace whitelist { std::optional<std::string> parse(std::string_view text); }
namespace telephone {
std::optional<std::string> parse(std::string_view text);
std::vector<std::string> split_phone_groups(std::string_view text);
std::string spell_digit_group_hi(std::string_view group);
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
// "5 march 2024", "5th March".
std::optional<std::string> parse_day_month_year(std::string_view text);
// "march 5, 2024", "march 5".
std::optional<std::string> parse_month_day_year(std::string_view text);
}  // namespace date

// A score or a ratio, two counts around a colon that is no clock time.
namespace score { std::optional<std::string> parse(std::string_view text); }

namespace time {
std::optional<std::string> parse(std::string_view text);
// The spoken time of hour (0 to 23) and minutes (0 to 59).
std::string format_time(std::uint32_t hour, std::uint32_t minute);
}  // namespace time

}  // namespace textnorm::tn::hi

#pragma once

// The German written-to-spoken taggers: each reads one text and answers its
// spoken form, or nothing when the text is not of its class.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace textnorm::tn::de {

// The months' names as the route says them, January first.
namespace date {
inline constexpr std::array<std::string_view, 12> kMonths{
    "januar", "februar", "maerz", "april", "mai", "juni",
    "juli", "august", "september", "oktober", "november", "dezember"};
}  // namespace date

namespace cardinal { std::optional<std::string> parse(std::string_view text); }
namespace decimal {
std::optional<std::string> parse(std::string_view text);
// Numbers joined by points, each said with "punkt" between them ("3.2.1"
// drei punkt zwei punkt eins, "2.19" zwei punkt neunzehn): a version, and
// a decimal written with a point.
std::optional<std::string> read_points(std::string_view text);
}  // namespace decimal
// Two quantities joined by a dash ("1914-1918", "5-10 km").
namespace range { std::optional<std::string> parse(std::string_view text); }
// A number after a sign ("§15") or a quantity joined to a word ("20$-Note").
namespace sign { std::optional<std::string> parse(std::string_view text); }
namespace whitelist { std::optional<std::string> parse(std::string_view text); }
namespace ordinal {
std::optional<std::string> parse(std::string_view text);
// The ordinal word ending in "ter" that dates use ("erster", "zwanzigster").
std::string ordinal_word_ter(std::uint32_t n);
}  // namespace ordinal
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
// The spoken names of one currency.
struct CurrencyWords {
  std::string_view major_singular;
  std::string_view major_plural;
  std::string_view minor_singular;
  std::string_view minor_plural;
};
std::optional<std::string> parse(std::string_view text);
// The amount after its sign or before its code, spoken with `currency`.
std::optional<std::string> parse_amount(std::string_view text, const CurrencyWords& currency);
std::string format_currency(std::int64_t major, std::int64_t minor, const CurrencyWords& currency);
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
// The words of a year: "null" for 0, else the number words.
std::string verbalize_year(std::uint32_t year);
// "3. maerz 2024": a day with its full stop, a German month, a year.
std::optional<std::string> parse_german_date(std::string_view text);
// "24.12.": a day and a month of one or two digits, each closed by its full
// stop.
std::optional<std::string> parse_day_month(std::string_view text);
}  // namespace date

namespace time {
// A clock time: a colon before two-digit minutes ("8:30", "14:05"), or an
// hour with "Uhr" ("14 Uhr", "8.30 Uhr", "8:5 Uhr").
std::optional<std::string> parse(std::string_view text);
// An hour, a full stop and two-digit minutes ("8.30"), which only the
// words around it make a time ("um 8.30").
std::optional<std::string> parse_dotted(std::string_view text);
// The spoken time of hour (0 to 23) and minutes (0 to 59).
std::string format_time(std::uint32_t hour, std::uint32_t minute);
}  // namespace time

namespace score {
// Two numbers joined by a colon that is no clock time, a score or a ratio
// said with "zu" ("3:2" drei zu zwei, "16:9" sechzehn zu neun).
std::optional<std::string> parse(std::string_view text);
}  // namespace score

}  // namespace textnorm::tn::de

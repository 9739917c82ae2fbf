#pragma once

// The Chinese written-to-spoken taggers: each reads one text and answers its
// spoken form, or nothing when the text is not of its class.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace textnorm::tn::zh {

namespace cardinal { std::optional<std::string> parse(std::string_view text); }
namespace ordinal { std::optional<std::string> parse(std::string_view text); }
namespace decimal { std::optional<std::string> parse(std::string_view text); }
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
  std::string_view name;
  std::string_view tenth_name;      // only the yuan speaks jiao and fen
  std::string_view hundredth_name;
};
std::optional<std::string> parse(std::string_view text);
std::optional<std::string> parse_amount(std::string_view text, const CurrencyInfo& currency);
}  // namespace money

namespace measure {
// The spoken name of one unit.
struct UnitInfo {
  std::string_view name;
};
// Unit symbols (case-sensitive) to their names, built on first use.
const std::unordered_map<std::string_view, UnitInfo>& UNITS();
std::optional<std::string> parse(std::string_view text);
}  // namespace measure

namespace date {
std::optional<std::string> parse(std::string_view text);
// "may 3, 2024" in Chinese words.
std::optional<std::string> parse_english_month_date(std::string_view text);
}  // namespace date

// A score or a ratio, two counts around a colon that is no clock time.
namespace score { std::optional<std::string> parse(std::string_view text); }

namespace time {
std::optional<std::string> parse(std::string_view text);
// The spoken time of hour (0 to 23) and minutes (0 to 59).
std::string format_time(std::uint32_t hour, std::uint32_t minute);
// "8点15分", "8时": the hour before 点 or 时, the minutes after it.
std::optional<std::string> parse_chinese_format(std::string_view text);
}  // namespace time

}  // namespace textnorm::tn::zh

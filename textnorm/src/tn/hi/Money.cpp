/*
 * Reads money in romanized Hindi: a currency sign or code before or after a number. It says the
 * number, the currency name, and any minor units joined by "aur". style bundles the sign tables,
 * the scale words and the amount format for the shared money reader, which calls back
 * parse_amount. parse_amount reads the number and passes its whole and minor units to
 * format_currency.
 */
#include "textnorm/src/tn/MoneyForms.h"
#include "textnorm/src/tn/hi/NumberWords.h"
#include "textnorm/src/tn/hi/Taggers.h"

#include <array>

namespace textnorm::tn::hi::money {

namespace {

constexpr CurrencyInfo kRupee{"rupaya", "rupaye", "paisa", "paise"};
constexpr CurrencyInfo kDollar{"dollar", "dollar", "cent", "cents"};
constexpr CurrencyInfo kEuro{"euro", "euro", "cent", "cents"};
constexpr CurrencyInfo kPound{"pound", "pound", "penny", "pence"};
constexpr CurrencyInfo kYen{"yen", "yen", "sen", "sen"};

// Only the rupee and euro may follow the amount; dollars, pounds and yen are matched only before
// it.
constexpr std::array<MoneySign<CurrencyInfo>, 4> kSuffixes{
    {{"\u20B9", &kRupee}, {"INR", &kRupee}, {"\u20AC", &kEuro}, {"EUR", &kEuro}}};
// "Rs." before "Rs": the full stop after the abbreviation goes with it.
constexpr std::array<MoneySign<CurrencyInfo>, 7> kPrefixes{{{"\u20B9", &kRupee},
                                                            {"Rs.", &kRupee},
                                                            {"Rs", &kRupee},
                                                            {"$", &kDollar},
                                                            {"\u20AC", &kEuro},
                                                            {"\u00A3", &kPound},
                                                            {"\u00A5", &kYen}}};
constexpr std::array<std::string_view, 3> kScaleWords{"crore", "lakh", "hazaar"};

// Passed as scale_name, so after a scale word the currency is named in its plural.
std::string_view plural(const CurrencyInfo& currency) { return currency.plural; }

const MoneyStyle<CurrencyInfo>& style() {
  static const MoneyStyle<CurrencyInfo> s{
      .suffixes = kSuffixes,
      .prefixes = kPrefixes,
      .prefix_first = false,
      .scale_words = kScaleWords,
      .point = "dashmlav",
      .of = "",
      .integer_words = number_to_words,
      .digit_words = spell_digits,
      .scale_name = plural,
      .amount = {.group_marks = comma_group_marks(), .decimal_marks = ".", .indian_groups = true},
      .parse_amount = parse_amount,
  };
  return s;
}

}  // namespace

std::string format_currency(std::int64_t major, std::int64_t minor, const CurrencyInfo& currency) {
  // The minor singular is used only when there is exactly one minor unit.
  const std::string_view minor_name = minor == 1 ? currency.minor_singular : currency.minor_plural;
  // A zero amount says "shunya" with the plural name. With no major units, only the minor part is
  // said: major 0 and minor 50 give "pachaas paise".
  if (major == 0) {
    if (minor == 0) return "shunya " + std::string(currency.plural);
    return number_to_words(minor) + " " + std::string(minor_name);
  }
  // For example, major 2 and minor 1 give "do rupaye aur ek paisa".
  std::string out = number_to_words(major) + " " + std::string(major == 1 ? currency.singular : currency.plural);
  if (minor != 0) out += " aur " + number_to_words(minor) + " " + std::string(minor_name);
  return out;
}

std::optional<std::string> parse_amount(std::string_view text, const CurrencyInfo& currency) {
  if (text.empty()) return std::nullopt;
  // The format comes from style(), so this reads the same grouping and "." point as parse.
  const std::optional<WrittenAmount> amount = read_amount(text, style().amount);
  if (!amount) return std::nullopt;
  return format_currency(amount->whole, minor_units(amount->fraction), currency);
}

std::optional<std::string> parse(std::string_view text) { return parse_money(text, style()); }

}  // namespace textnorm::tn::hi::money

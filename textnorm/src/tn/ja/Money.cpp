/*
 * Reads money amounts into Japanese romaji. style() gathers the currency signs, scale words and
 * callbacks for the shared parse_money. That routine calls back into parse_amount, which reads the
 * number with style().amount and hands it to format_currency. Yen may be written with 円 after the
 * number or ¥ before it, while the other currencies are known only by a sign before the number.
 */
#include "textnorm/src/tn/MoneyForms.h"
#include "textnorm/src/tn/ja/NumberWords.h"
#include "textnorm/src/tn/ja/Taggers.h"

#include <array>

namespace textnorm::tn::ja::money {

namespace {

constexpr CurrencyInfo kYen{"en", ""};
constexpr CurrencyInfo kDollar{"doru", "sento"};
constexpr CurrencyInfo kEuro{"yuuro", "sento"};
constexpr CurrencyInfo kPound{"pondo", "pensu"};

// Only 円 is written after the amount, and the table's size must match its entries.
constexpr std::array<MoneySign<CurrencyInfo>, 1> kSuffixes{{{"\u5186", &kYen}}};
constexpr std::array<MoneySign<CurrencyInfo>, 4> kPrefixes{
    {{"\u00A5", &kYen}, {"$", &kDollar}, {"\u20AC", &kEuro}, {"\u00A3", &kPound}}};
constexpr std::array<std::string_view, 2> kScaleWords{"oku", "man"};

// Used as scale_name, this returns only the major currency name.
std::string_view name(const CurrencyInfo& currency) { return currency.name; }

const MoneyStyle<CurrencyInfo>& style() {
  // Built once on first call. parse_amount reads style().amount from this same object, so both
  // paths share one amount format.
  static const MoneyStyle<CurrencyInfo> s{
      .suffixes = kSuffixes,
      .prefixes = kPrefixes,
      .prefix_first = false,
      .scale_words = kScaleWords,
      .point = "ten",
      .of = "",
      .integer_words = number_to_words,
      .digit_words = spell_digits,
      .scale_name = name,
      .amount = {.group_marks = comma_group_marks(), .decimal_marks = ".,", .indian_groups = false},
      .parse_amount = parse_amount,
  };
  return s;
}

}  // namespace

// A zero or unnamed minor part gives the major part alone, and major 0 with no minor part still
// reads "zero <name>". When major is 0 but a minor part is present, the minor part stands alone:
// $0.25 gives number_to_words(25) + " sento". $3.05 gives "san doru go sento".
std::string format_currency(std::int64_t major, std::int64_t minor, const CurrencyInfo& currency) {
  const std::string name_text(currency.name);
  if (currency.minor_name.empty() || minor == 0) {
    if (major == 0) return "zero " + name_text;
    return number_to_words(major) + " " + name_text;
  }
  const std::string minor_part = number_to_words(minor) + " " + std::string(currency.minor_name);
  if (major == 0) return minor_part;
  return number_to_words(major) + " " + name_text + " " + minor_part;
}

std::optional<std::string> parse_amount(std::string_view text, const CurrencyInfo& currency) {
  // An empty amount is rejected here before the amount reader is called.
  if (text.empty()) return std::nullopt;
  const std::optional<WrittenAmount> amount = read_amount(text, style().amount);
  if (!amount) return std::nullopt;
  // minor_units turns the fraction text into a count of minor units, and that count is then passed
  // on to format_currency.
  return format_currency(amount->whole, minor_units(amount->fraction), currency);
}

std::optional<std::string> parse(std::string_view text) { return parse_money(text, style()); }

}  // namespace textnorm::tn::ja::money

/*
 * Reads French money amounts through parse_money, whose style lists the currency signs after and
 * before the amount, the scale words, the mark and "de" words, the spellers, and parse_amount.
 * parse_amount reads the number. An amount with more than two decimals is said as a decimal of the
 * currency's plural. Otherwise format_currency says the major units, "et", and the minor units.
 * Only the pound is feminine, and it reads "une livre".
 */
#include "textnorm/src/tn/MoneyForms.h"
#include "textnorm/src/tn/fr/NumberWords.h"
#include "textnorm/src/tn/fr/Taggers.h"

#include <array>

namespace textnorm::tn::fr::money {

namespace {

// In order: the singular and plural major names, the singular and plural minor names, and the
// feminine flag that format_currency reads.
constexpr CurrencyInfo kDollar{"dollar", "dollars", "cent", "cents", false};
constexpr CurrencyInfo kEuro{"euro", "euros", "centime", "centimes", false};
constexpr CurrencyInfo kPound{"livre", "livres", "penny", "pence", true};
constexpr CurrencyInfo kYen{"yen", "yens", "sen", "sen", false};

// A sign after the amount as well as before it: "20 $", "5£".
constexpr std::array<MoneySign<CurrencyInfo>, 4> kSuffixes{
    {{"\u20AC", &kEuro}, {"EUR", &kEuro}, {"$", &kDollar}, {"\u00A3", &kPound}}};
constexpr std::array<MoneySign<CurrencyInfo>, 4> kPrefixes{
    {{"$", &kDollar}, {"\u20AC", &kEuro}, {"\u00A3", &kPound}, {"\u00A5", &kYen}}};
constexpr std::array<std::string_view, 7> kScaleWords{"billiard", "billion", "milliards", "milliard",
                                                      "millions", "million", "mille"};

// Gives the currency's plural name to the style as its scale_name.
std::string_view plural(const CurrencyInfo& currency) { return currency.plural; }

const MoneyStyle<CurrencyInfo>& style() {
  static const MoneyStyle<CurrencyInfo> s{
      .suffixes = kSuffixes,
      .prefixes = kPrefixes,
      .prefix_first = false,
      .scale_words = kScaleWords,
      .point = "virgule",
      .of = "de",
      .integer_words = number_to_words,
      .digit_words = spell_digits,
      .scale_name = plural,
      .amount = {.group_marks = european_group_marks(), .decimal_marks = ",.", .indian_groups = false},
      .parse_amount = parse_amount,
  };
  return s;
}

}  // namespace

// (0, 0) reads "zero euros", (0, 5) reads "cinq centimes", and (2, 1) dollars reads "deux dollars
// et un cent".
std::string format_currency(std::int64_t major, std::int64_t minor, const CurrencyInfo& currency) {
  const std::string_view minor_name = minor == 1 ? currency.minor_singular : currency.minor_plural;
  if (major == 0) {
    if (minor == 0) return "zero " + std::string(currency.plural);
    return number_to_words(minor) + " " + std::string(minor_name);
  }
  std::string major_words;
  if (major == 1) {
    // A single unit reads "un", or "une" for a feminine currency, so one pound reads "une livre".
    major_words = currency.feminine ? "une" : unsigned_to_words(1);
  } else {
    major_words = number_to_words(major);
  }
  std::string out = major_words + " " + std::string(major == 1 ? currency.singular : currency.plural);
  if (minor != 0) out += " et " + number_to_words(minor) + " " + std::string(minor_name);
  return out;
}

std::optional<std::string> parse_amount(std::string_view text, const CurrencyInfo& currency) {
  if (text.empty()) return std::nullopt;
  // Uses the same amount format that the style hands to parse_money.
  const std::optional<WrittenAmount> amount = read_amount(text, style().amount);
  if (!amount) return std::nullopt;
  // More decimals than cents are said as a decimal, so that none is lost.
  if (amount->fraction.size() > 2) {
    const std::string_view mark = amount->mark == '.' ? " point " : " virgule ";
    return number_to_words(amount->whole) + std::string(mark) + spell_digits(amount->fraction) + " " +
           std::string(currency.plural);
  }
  // Up to two decimals become minor units, and format_currency speaks them.
  return format_currency(amount->whole, minor_units(amount->fraction), currency);
}

std::optional<std::string> parse(std::string_view text) { return parse_money(text, style()); }

}  // namespace textnorm::tn::fr::money

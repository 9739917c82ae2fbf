/*
 * Speaks German money amounts. parse turns a leading minus into "minus" and recurses. It then
 * tries the shared parse_money with this file's signs, scale words and amount marks, then an
 * amount with a written scale before a sign, then an amount with cents before the word Euro or
 * Dollar. parse_amount, which the style also uses, reads the number and passes the whole and minor
 * units to format_currency, which builds the words.
 */
#include "textnorm/src/tn/MoneyForms.h"
#include "textnorm/src/tn/de/NumberWords.h"
#include "textnorm/src/tn/de/Taggers.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <array>

namespace textnorm::tn::de::money {

namespace {

constexpr CurrencyWords kDollar{"dollar", "dollar", "cent", "cent"};
constexpr CurrencyWords kEuro{"euro", "euro", "cent", "cent"};
constexpr CurrencyWords kPound{"pfund", "pfund", "penny", "pence"};
constexpr CurrencyWords kYen{"yen", "yen", "sen", "sen"};

// A sign after the amount as well as before it: "20 $", "5£".
constexpr std::array<MoneySign<CurrencyWords>, 4> kSuffixes{
    {{"\u20AC", &kEuro}, {"EUR", &kEuro}, {"$", &kDollar}, {"\u00A3", &kPound}}};
// The currency's own word after an amount with cents, which are then said as
// cents ("2,50 Euro"); a whole amount keeps its word as written ("5 Euro").
constexpr std::array<MoneySign<CurrencyWords>, 2> kWords{{{"Euro", &kEuro}, {"Dollar", &kDollar}}};
// The yen sign is read only before an amount; after an amount only the euro, dollar and pound
// signs and the code EUR are read.
constexpr std::array<MoneySign<CurrencyWords>, 4> kPrefixes{
    {{"$", &kDollar}, {"\u20AC", &kEuro}, {"\u00A3", &kPound}, {"\u00A5", &kYen}}};
constexpr std::array<std::string_view, 9> kScaleWords{"billiarden", "billiarde",  "billionen",
                                                      "billion",    "milliarden", "milliarde",
                                                      "millionen",  "million",    "tausend"};

// Scale words written before a currency sign after the amount ("1,5 Mio.
// €"), with the words they are said with.
struct WrittenScale {
  std::string_view written;
  std::string_view one;
  std::string_view many;
};
constexpr std::array<WrittenScale, 6> kWrittenScales{{{"Millionen", "million", "millionen"},
                                                      {"Million", "million", "millionen"},
                                                      {"Mio.", "million", "millionen"},
                                                      {"Milliarden", "milliarde", "milliarden"},
                                                      {"Milliarde", "milliarde", "milliarden"},
                                                      {"Mrd.", "milliarde", "milliarden"}}};

std::string_view plural(const CurrencyWords& currency) { return currency.major_plural; }

const MoneyStyle<CurrencyWords>& style() {
  // Built once on first call; parse_amount reads its amount marks through style(), so both
  // readings share one set of rules.
  static const MoneyStyle<CurrencyWords> s{
      .suffixes = kSuffixes,
      .prefixes = kPrefixes,
      .prefix_first = false,
      .scale_words = kScaleWords,
      .point = "komma",
      .of = "",
      .integer_words = number_to_words,
      .digit_words = spell_digits,
      .scale_name = plural,
      .amount = {.group_marks = european_group_marks(), .decimal_marks = ",.", .indian_groups = false},
      .parse_amount = parse_amount,
  };
  return s;
}

}  // namespace

std::string format_currency(std::int64_t major, std::int64_t minor, const CurrencyWords& currency) {
  const std::string minor_words = number_to_words(minor);
  const std::string_view minor_unit = minor == 1 ? currency.minor_singular : currency.minor_plural;
  // With no major units, both zero gives "null" and the major plural, and otherwise only the minor
  // words are said.
  if (major == 0) {
    if (minor == 0) return "null " + std::string(currency.major_plural);
    return minor_words + " " + std::string(minor_unit);
  }
  // One major unit is said "ein" with the singular; cents follow after "und" only when they are
  // not zero.
  const std::string major_words = major == 1 ? "ein" : number_to_words(major);
  const std::string_view major_unit = major == 1 ? currency.major_singular : currency.major_plural;
  std::string out = major_words + " " + std::string(major_unit);
  if (minor != 0) out += " und " + minor_words + " " + std::string(minor_unit);
  return out;
}

std::optional<std::string> parse_amount(std::string_view text, const CurrencyWords& currency) {
  // "5,- €", "5,-- €": a whole amount, its cents struck out.
  for (std::string_view dashes : {",--", ",-"}) {
    if (text.ends_with(dashes)) {
      text.remove_suffix(dashes.size());
      break;
    }
  }
  if (text.empty()) return std::nullopt;
  const std::optional<WrittenAmount> amount = read_amount(text, style().amount);
  if (!amount) return std::nullopt;
  // More than two digits after the mark are no cents: every one is said.
  if (amount->fraction.size() > 2) {
    return number_to_words(amount->whole) + " komma " + spell_digits(amount->fraction) + " " +
           std::string(currency.major_plural);
  }
  // Up to two fraction digits go through minor_units and are said as the minor unit.
  return format_currency(amount->whole, minor_units(amount->fraction), currency);
}

namespace {

// "1,5 Mio. €": an amount, a scale word and the currency's sign or code.
std::optional<std::string> parse_scaled(std::string_view text) {
  // Every suffix sign is tried, and for each one every written scale in table order; the first
  // match wins.
  for (const MoneySign<CurrencyWords>& sign : kSuffixes) {
    const std::optional<std::string_view> before = before_suffix(text, sign.symbol);
    if (!before) continue;
    const std::string_view rest = unicode::trim(*before);
    for (const WrittenScale& scale : kWrittenScales) {
      const std::optional<std::string_view> number = before_suffix(rest, scale.written);
      // The scale word must stand apart from the number, so "1,5Mio. €" is refused.
      if (!number || !number->ends_with(' ')) continue;
      const std::string_view amount = unicode::trim(*number);
      // An amount of exactly "1" takes "eine" with the scale's singular: "1 Mio. €" is "eine
      // million euro".
      if (amount == "1") return "eine " + std::string(scale.one) + " " + std::string(sign.currency->major_plural);
      // Every other amount, "1,5" included, is said by money_forms::scaled with the plural scale
      // word.
      return money_forms::scaled(amount, scale.many, *sign.currency, style());
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> parse(std::string_view text) {
  const std::string_view t = unicode::trim(text);
  // "-5 €": a debt, said "minus".
  if (t.starts_with('-')) {
    const std::string_view rest = unicode::trim(t.substr(1));
    // A second minus is refused, so "--5 €" is no amount.
    if (rest.starts_with('-')) return std::nullopt;
    const std::optional<std::string> spoken = parse(rest);
    if (!spoken) return std::nullopt;
    return "minus " + *spoken;
  }
  // Order matters: a sign-marked amount first, then a scaled one, then a currency word.
  if (std::optional<std::string> spoken = parse_money(t, style())) return spoken;
  if (std::optional<std::string> spoken = parse_scaled(t)) return spoken;
  for (const MoneySign<CurrencyWords>& word : kWords) {
    const std::optional<std::string_view> number = before_suffix(t, word.symbol);
    // The currency word must follow a space, as in "2,50 Euro".
    if (!number || !number->ends_with(' ')) continue;
    const std::optional<WrittenAmount> amount = read_amount(unicode::trim(*number), style().amount);
    // read_amount only checks for a decimal mark here, and parse_amount then reads the same number
    // again.
    if (amount && amount->has_mark) return parse_amount(unicode::trim(*number), *word.currency);
  }
  return std::nullopt;
}

}  // namespace textnorm::tn::de::money

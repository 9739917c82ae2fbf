/*
 * Speaks Spanish money amounts. parse hands parse_money one style that names the signs written
 * before or after an amount, the scale words and the number spellers. Its callback parse_amount
 * reads the number with the same amount settings. It then turns the number into major and minor
 * units through format_currency, which picks singular or plural and shortens "uno" before a noun.
 */
#include "textnorm/src/tn/MoneyForms.h"
#include "textnorm/src/tn/es/NumberWords.h"
#include "textnorm/src/tn/es/Taggers.h"

#include <array>

namespace textnorm::tn::es::money {

namespace {

// Fields are the major singular and plural, the minor singular and plural, and whether the major
// unit is feminine.
constexpr CurrencyWords kDollar{"dolar", "dolares", "centavo", "centavos", false};
constexpr CurrencyWords kEuro{"euro", "euros", "centimo", "centimos", false};
constexpr CurrencyWords kPound{"libra", "libras", "penique", "peniques", true};
constexpr CurrencyWords kYen{"yen", "yenes", "sen", "sen", false};

// A sign after the amount as well as before it: "20 $", "5£".
constexpr std::array<MoneySign<CurrencyWords>, 4> kSuffixes{
    {{"\u20AC", &kEuro}, {"EUR", &kEuro}, {"$", &kDollar}, {"\u00A3", &kPound}}};
// The yen has a prefix sign only.
constexpr std::array<MoneySign<CurrencyWords>, 4> kPrefixes{
    {{"$", &kDollar}, {"\u20AC", &kEuro}, {"\u00A3", &kPound}, {"\u00A5", &kYen}}};
constexpr std::array<std::string_view, 6> kScaleWords{"billones", "billon",  "mil millones",
                                                      "millones", "millon", "mil"};

// Gives the major plural for every currency; the style uses it as scale_name.
std::string_view plural(const CurrencyWords& currency) { return currency.major_plural; }

const MoneyStyle<CurrencyWords>& style() {
  static const MoneyStyle<CurrencyWords> s{
      .suffixes = kSuffixes,
      .prefixes = kPrefixes,
      .prefix_first = false,
      .scale_words = kScaleWords,
      .point = "coma",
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

// Shortens a final "uno" before a noun: "uno" becomes "un", "ciento uno" becomes "ciento un", and
// "veintiuno" drops its last letter to become "veintiun". Any other text is returned unchanged.
std::string apocope_uno(std::string_view words) {
  if (words == "uno") return "un";
  if (words.ends_with(" uno")) return std::string(words.substr(0, words.size() - 4)) + " un";
  if (words.ends_with("iuno")) return std::string(words.substr(0, words.size() - 3)) + "un";
  return std::string(words);
}

// Zero major and zero minor give "cero" with the major plural, and a zero major gives the minor
// part alone. A feminine major unit takes "una" for 1 and unshortened words otherwise. For
// example, format_currency(1, 5, kEuro) gives the shortened words for 1, "euro con", the words for
// 5 and "centimos".
std::string format_currency(std::int64_t major, std::int64_t minor, const CurrencyWords& currency) {
  const std::string minor_words = apocope_uno(number_to_words(minor));
  const std::string_view minor_unit = minor == 1 ? currency.minor_singular : currency.minor_plural;
  if (major == 0) {
    if (minor == 0) return "cero " + std::string(currency.major_plural);
    return minor_words + " " + std::string(minor_unit);
  }
  std::string major_words;
  if (currency.feminine) {
    major_words = major == 1 ? "una" : number_to_words(major);
  } else {
    major_words = apocope_uno(number_to_words(major));
  }
  const std::string_view major_unit = major == 1 ? currency.major_singular : currency.major_plural;
  std::string out = major_words + " " + std::string(major_unit);
  if (minor != 0) out += " con " + minor_words + " " + std::string(minor_unit);
  return out;
}

std::optional<std::string> parse_amount(std::string_view text, const CurrencyWords& currency) {
  if (text.empty()) return std::nullopt;
  const std::optional<WrittenAmount> amount = read_amount(text, style().amount);
  if (!amount) return std::nullopt;
  // More decimals than cents are said as a decimal, so that none is lost.
  if (amount->fraction.size() > 2) {
    // The mark is spoken as written, and the major plural follows the spelled fraction.
    const std::string_view mark = amount->mark == '.' ? " punto " : " coma ";
    return number_to_words(amount->whole) + std::string(mark) + spell_digits(amount->fraction) + " " +
           std::string(currency.major_plural);
  }
  // Two or fewer fraction digits become the minor count through minor_units.
  return format_currency(amount->whole, minor_units(amount->fraction), currency);
}

std::optional<std::string> parse(std::string_view text) { return parse_money(text, style()); }

}  // namespace textnorm::tn::es::money

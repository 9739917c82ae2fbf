/*
 * Reads a written money amount and says it in Chinese pinyin. A sign picks the currency: ¥, $, €
 * or £ before the amount, or 元 after it. parse hands the text and the shared style to parse_money.
 * The style names parse_amount as the reader of the amount itself. With a decimal mark, the yuan
 * says its fraction as jiao and fen. Every other currency says whole units, then two minor digits
 * after "dian".
 */
#include "textnorm/src/tn/MoneyForms.h"
#include "textnorm/src/tn/NumberText.h"
#include "textnorm/src/tn/zh/NumberWords.h"
#include "textnorm/src/tn/zh/Taggers.h"

#include <array>
#include <vector>

namespace textnorm::tn::zh::money {

namespace {

// Only the yuan names its tenths and hundredths; the empty names of the others send parse_amount
// to the "dian" reading.
constexpr CurrencyInfo kYuan{"yuan", "jiao", "fen"};
constexpr CurrencyInfo kDollar{"meiyuan", "", ""};
constexpr CurrencyInfo kEuro{"ouyuan", "", ""};
constexpr CurrencyInfo kPound{"yingbang", "", ""};

// Both the suffix 元 and the prefix ¥ lead to the same kYuan.
constexpr std::array<MoneySign<CurrencyInfo>, 1> kSuffixes{{{"\u5143", &kYuan}}};
constexpr std::array<MoneySign<CurrencyInfo>, 4> kPrefixes{
    {{"\u00A5", &kYuan}, {"$", &kDollar}, {"\u20AC", &kEuro}, {"\u00A3", &kPound}}};
constexpr std::array<std::string_view, 2> kScaleWords{"yi", "wan"};

std::string_view name(const CurrencyInfo& currency) { return currency.name; }

const MoneyStyle<CurrencyInfo>& style() {
  // A function-local static, so the style is built once, on the first call, and shared afterwards.
  static const MoneyStyle<CurrencyInfo> s{
      .suffixes = kSuffixes,
      .prefixes = kPrefixes,
      .prefix_first = true,
      .scale_words = kScaleWords,
      .point = "dian",
      .of = "",
      .integer_words = number_to_words,
      .digit_words = spell_digits,
      .scale_name = name,
      .amount = {.group_marks = comma_group_marks(), .decimal_marks = ".", .indian_groups = false},
      .parse_amount = parse_amount,
  };
  return s;
}

// The yuan's fraction: tenths as jiao, hundredths as fen.
std::string yuanPieces(std::int64_t major, std::string_view fraction, const CurrencyInfo& currency) {
  std::vector<std::string> pieces;
  // A zero major part adds no piece, so "0.50" reads "wu jiao" rather than starting with "ling
  // yuan".
  if (major > 0) pieces.push_back(number_to_words(major) + " " + std::string(currency.name));
  // Only the first two fraction digits are read. For "3.05": tenths 0, hundredths 5, giving "san
  // yuan wu fen".
  const std::int64_t tenths = fraction.empty() ? 0 : fraction[0] - '0';
  const std::int64_t hundredths = fraction.size() < 2 ? 0 : fraction[1] - '0';
  if (tenths > 0) pieces.push_back(number_to_words(tenths) + " " + std::string(currency.tenth_name));
  if (hundredths > 0) pieces.push_back(number_to_words(hundredths) + " " + std::string(currency.hundredth_name));
  // With every part zero, as in "0.00", the pieces stay empty and the reading is "ling yuan".
  if (pieces.empty()) return "ling " + std::string(currency.name);
  return join_words(pieces);
}

}  // namespace

std::optional<std::string> parse_amount(std::string_view text, const CurrencyInfo& currency) {
  if (text.empty()) return std::nullopt;
  const std::optional<WrittenAmount> amount = read_amount(text, style().amount);
  if (!amount) return std::nullopt;
  // The jiao/fen reading needs both a decimal mark in the text and a currency with a tenth name.
  if (amount->has_mark && !currency.tenth_name.empty()) return yuanPieces(amount->whole, amount->fraction, currency);
  const std::int64_t minor = minor_units(amount->fraction);
  const std::string major_words = number_to_words(amount->whole);
  // With no minor units, only the whole units are said: "12.00" with $ gives "shi er meiyuan".
  if (minor == 0) return major_words + " " + std::string(currency.name);
  // The minor units become two digit characters: minor 5 gives "05", spelled "ling wu" after
  // "dian".
  const char digits[2] = {static_cast<char>('0' + minor / 10), static_cast<char>('0' + minor % 10)};
  return major_words + " dian " + spell_digits(std::string_view(digits, 2)) + " " + std::string(currency.name);
}

std::optional<std::string> parse(std::string_view text) { return parse_money(text, style()); }

}  // namespace textnorm::tn::zh::money

#include "textnorm/src/tn/AmountText.h"
#include "textnorm/src/tn/DecimalText.h"
#include "textnorm/src/tn/GroupedDigits.h"
#include "textnorm/src/tn/NumberText.h"
#include "textnorm/src/tn/de/NumberWords.h"
#include "textnorm/src/tn/de/Taggers.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <algorithm>
#include <array>

namespace textnorm::tn::de::decimal {

namespace {

constexpr std::array<std::string_view, 9> kScaleWords{"billiarden", "billiarde", "billionen", "billion",
    "milliarden", "milliarde", "millionen", "million", "tausend"};

constexpr DecimalStyle kCommaStyle{kScaleWords, ",", "komma", "minus", number_to_words, spell_digits};

// One part of a number written with points: up to three digits without a
// leading zero as a number ("19" neunzehn), any other run digit by digit
// ("05" null fuenf), so that every digit is said.
std::string pointPart(std::string_view digits) {
  if (digits.size() <= 3 && (digits.size() == 1 || digits.front() != '0')) {
    return number_to_words(*read_plain_digits(digits));
  }
  return spell_digits(digits);
}

}  // namespace

std::optional<std::string> read_points(std::string_view text) {
  const std::string_view t = unicode::trim(text);
  if (t.find('.') == std::string_view::npos) return std::nullopt;
  std::string out;
  for (std::size_t from = 0;;) {
    const std::size_t at = t.find('.', from);
    const std::string_view part = t.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from);
    if (!is_digit_run(part)) return std::nullopt;
    if (!out.empty()) out += " punkt ";
    out += pointPart(part);
    if (at == std::string_view::npos) break;
    from = at + 1;
  }
  return out;
}

std::optional<std::string> parse(std::string_view text) {
  const std::string_view t = unicode::trim(text);
  if (const std::size_t comma = t.find(','); comma != std::string_view::npos) {
    // "1.234,5": the whole part may be grouped in thousands.
    std::string_view whole = t.substr(0, comma);
    const bool negative = whole.starts_with('-');
    if (negative) whole.remove_prefix(1);
    if (whole.empty() || is_digit_run(whole)) return read_decimal(t, kCommaStyle);
    const std::optional<std::int64_t> value = read_grouped_integer(whole, european_group_marks());
    if (!value) return std::nullopt;
    const std::string plain = (negative ? "-" : "") + std::to_string(*value) + std::string(t.substr(comma));
    return read_decimal(plain, kCommaStyle);
  }
  // A point that groups no thousands ("1.500" does) is said as written,
  // "Punkt", between the numbers it joins: "1.5" eins punkt fuenf, "3.2.1"
  // drei punkt zwei punkt eins.
  const std::string_view number = t.substr(0, t.find(' '));
  if (read_grouped_integer(number, european_group_marks())) return std::nullopt;
  std::string_view scale;
  if (number.size() < t.size()) {
    scale = unicode::trim(t.substr(number.size()));
    if (std::find(kScaleWords.begin(), kScaleWords.end(), scale) == kScaleWords.end()) return std::nullopt;
  }
  const bool negative = number.starts_with('-');
  const std::optional<std::string> spoken = read_points(negative ? number.substr(1) : number);
  if (!spoken) return std::nullopt;
  return (negative ? "minus " : "") + *spoken + (scale.empty() ? "" : " " + std::string(scale));
}

}  // namespace textnorm::tn::de::decimal

#pragma once

// The written shapes every language's money tagger reads: an amount with a
// currency sign or code after it, or a sign before it, the amount possibly
// followed by a scale word ("€2,5 millones", "₹3 crore", "¥5wan"). Each
// language brings its signs, words and the way it speaks an amount.

#include "textnorm/src/tn/AmountText.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace textnorm::tn {

template <typename Currency>
struct MoneySign {
  std::string_view symbol;
  const Currency* currency;
};

template <typename Currency>
struct MoneyStyle {
  std::span<const MoneySign<Currency>> suffixes;
  std::span<const MoneySign<Currency>> prefixes;
  // Chinese tries the sign before the amount first, the others after it.
  bool prefix_first = false;
  // Scale words, a longer one before any word it ends with.
  std::span<const std::string_view> scale_words;
  // "{whole} {point} {digits} {scale} {of} {name}", "{whole} {scale} {of} {name}".
  std::string_view point;
  std::string_view of;
  std::string (*integer_words)(std::int64_t);
  std::string (*digit_words)(std::string_view);
  std::string_view (*scale_name)(const Currency&);
  AmountStyle amount;
  std::optional<std::string> (*parse_amount)(std::string_view, const Currency&);
};

namespace money_forms {

template <typename Currency>
std::optional<std::string> scaled(std::string_view number, std::string_view word, const Currency& currency,
                                  const MoneyStyle<Currency>& style) {
  const std::optional<WrittenAmount> amount = read_amount(number, style.amount);
  if (!amount) return std::nullopt;
  std::string out = style.integer_words(amount->whole);
  if (amount->has_mark) {
    if (amount->fraction.empty()) return std::nullopt;
    out += ' ';
    out += style.point;
    out += ' ';
    out += style.digit_words(amount->fraction);
  }
  out += ' ';
  out += word;
  if (!style.of.empty()) {
    out += ' ';
    out += style.of;
  }
  out += ' ';
  out += style.scale_name(currency);
  return out;
}

template <typename Currency>
std::optional<std::string> after_amount(std::string_view text, const MoneyStyle<Currency>& style) {
  for (const MoneySign<Currency>& sign : style.suffixes) {
    if (std::optional<std::string_view> amount = before_suffix(text, sign.symbol)) {
      return style.parse_amount(unicode::trim(*amount), *sign.currency);
    }
  }
  return std::nullopt;
}

template <typename Currency>
std::optional<std::string> before_amount(std::string_view text, const MoneyStyle<Currency>& style) {
  for (const MoneySign<Currency>& sign : style.prefixes) {
    const std::optional<std::string_view> after = after_prefix(text, sign.symbol);
    if (!after) continue;
    const std::string_view rest = unicode::trim(*after);
    if (rest.empty()) return std::nullopt;
    for (std::string_view word : style.scale_words) {
      const std::optional<std::string_view> number = before_suffix(rest, word);
      if (!number) continue;
      const std::string_view trimmed = unicode::trim(*number);
      if (is_amount_text(trimmed)) return scaled(trimmed, word, *sign.currency, style);
    }
    if (!is_amount_text(rest)) return std::nullopt;
    return style.parse_amount(rest, *sign.currency);
  }
  return std::nullopt;
}

}  // namespace money_forms

// The spoken amount of `text`, or nothing when it is no amount of money.
template <typename Currency>
std::optional<std::string> parse_money(std::string_view text, const MoneyStyle<Currency>& style) {
  const std::string_view t = unicode::trim(text);
  if (t.empty()) return std::nullopt;
  if (style.prefix_first) {
    if (std::optional<std::string> spoken = money_forms::before_amount(t, style)) return spoken;
    return money_forms::after_amount(t, style);
  }
  if (std::optional<std::string> spoken = money_forms::after_amount(t, style)) return spoken;
  return money_forms::before_amount(t, style);
}

}  // namespace textnorm::tn

#include "textnorm/src/itn/en/Taggers.h"
#include "textnorm/src/unicode/CaseMapping.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <algorithm>
#include <array>

namespace textnorm::itn::en::decimal {

namespace {

// Tested on the end of the text as bytes, in this order.
constexpr std::array<std::string_view, 4> kScaleWords{"trillion", "billion", "million", "thousand"};

}  // namespace

std::optional<std::string> parse_point_decimal(std::string_view text) {
  std::string_view rest = text;
  std::string sign;
  if (rest.size() > 5 && rest.starts_with("minus ")) {
    rest.remove_prefix(6);
    sign = "-";
  } else if (rest.starts_with("negative ")) {
    rest.remove_prefix(9);
    sign = "-";
  }
  std::string_view integerWords;
  std::string_view fractionWords;
  if (rest.size() > 5 && rest.starts_with("point ")) {
    fractionWords = rest.substr(6);
  } else {
    const std::size_t at = rest.find(" point ");
    if (at == std::string_view::npos) return std::nullopt;
    integerWords = rest.substr(0, at);
    fractionWords = rest.substr(at + 7);
  }
  std::string integer;
  if (!integerWords.empty()) {
    const std::optional<Value> v = cardinal::words_to_number(integerWords);
    if (!v) return std::nullopt;
    integer = int128::toDecimal(*v);
  }
  // Digits after the point are spoken one by one or in pairs ("point twenty
  // five" is .25); a hundred or a scale word there is no digit.
  std::string fraction;
  const std::vector<std::string_view> words = unicode::splitWhiteSpace(fractionWords);
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (const std::optional<char> digit = cardinal::single_digit_char(words[i])) {
      fraction.push_back(*digit);
      continue;
    }
    if (cardinal::is_scale_word(words[i])) return std::nullopt;
    std::string pair(words[i]);
    if (cardinal::is_tens_word(words[i]) && i + 1 < words.size()) {
      if (const std::optional<char> unit = cardinal::single_digit_char(words[i + 1]); unit && *unit != '0') {
        pair.append(" ").append(words[++i]);
      }
    }
    const std::optional<Value> v = cardinal::words_to_number(pair);
    if (!v) return std::nullopt;
    fraction += int128::toDecimal(*v);
  }
  if (fraction.empty()) return std::nullopt;
  return sign + integer + "." + fraction;
}

namespace {

// Whether `number` holds a scale word past "hundred" ("million").
bool hasScaleAbove(std::string_view number) {
  const std::vector<std::string_view> words = unicode::splitWhiteSpace(number);
  return std::any_of(words.begin(), words.end(),
                     [](std::string_view w) { return w != "hundred" && cardinal::is_scale_word(w); });
}

}  // namespace

std::optional<std::string> parse(std::string_view text) {
  const std::string_view s = unicode::trim(text);
  const unicode::LowerCased lowered(s);
  const std::string& l = lowered.text();
  for (std::string_view scale : kScaleWords) {
    if (!l.ends_with(scale)) continue;
    const std::size_t at = l.size() - scale.size();
    const std::string_view written = s.substr(lowered.source(at));
    const std::string_view number = unicode::trim(std::string_view(l).substr(0, at));
    if (number.find(" point ") != std::string_view::npos || number.starts_with("point ")) {
      if (const std::optional<std::string> d = parse_point_decimal(number)) {
        return *d + " " + std::string(written);
      }
    } else if (const std::optional<Value> v = cardinal::words_to_number(number); v && !hasScaleAbove(number)) {
      // The scale word ends a number said with a scale of its own
      // ("fourteen million eight hundred thousand"): no count of thousands.
      return int128::toDecimal(*v) + " " + std::string(written);
    }
    break;
  }
  return parse_point_decimal(l);
}

}  // namespace textnorm::itn::en::decimal

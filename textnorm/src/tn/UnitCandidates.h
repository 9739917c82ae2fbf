#pragma once

// How every language's measure tagger finds the unit a quantity ends with:
// each symbol of its table that ends the text and stands apart from what
// comes before it, longest symbol first ("5 km/h" is kilometres per hour,
// never a number of hours).

#include "textnorm/src/tn/AmountText.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace textnorm::tn {

template <typename Info>
using UnitTable = std::unordered_map<std::string_view, Info>;

template <typename Info>
struct UnitCandidate {
  std::string_view symbol;
  const Info* info;
};

// The symbols of `units` that end `text`: the whole text, or a one-letter
// symbol after a space ("5 m", never "5m"), or any other symbol after a space
// or a digit ("5km"). Longest first; two symbols of one length cannot both
// end a text, so the order is total.
template <typename Info>
std::vector<UnitCandidate<Info>> unit_candidates(std::string_view text, const UnitTable<Info>& units) {
  std::vector<UnitCandidate<Info>> candidates;
  for (const auto& [symbol, info] : units) {
    if (!text.ends_with(symbol)) continue;
    const std::size_t at = text.size() - symbol.size();
    const bool letter = symbol.size() == 1 && ((symbol[0] >= 'a' && symbol[0] <= 'z') ||
                                               (symbol[0] >= 'A' && symbol[0] <= 'Z'));
    const char before = at == 0 ? ' ' : text[at - 1];
    if (at == 0 || before == ' ' || (!letter && before >= '0' && before <= '9')) {
      candidates.push_back({symbol, &info});
    }
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const auto& a, const auto& b) { return a.symbol.size() > b.symbol.size(); });
  return candidates;
}

// The number before a unit: an optional leading "-", then an amount.
struct MeasureNumber {
  bool negative = false;
  WrittenAmount amount;
};

inline std::optional<MeasureNumber> read_measure_number(std::string_view text, const AmountStyle& style) {
  MeasureNumber number;
  if (text.starts_with('-')) {
    number.negative = true;
    text = unicode::trim(text.substr(1));
  }
  if (text.empty()) return std::nullopt;
  const std::optional<WrittenAmount> amount = read_amount(text, style);
  if (!amount) return std::nullopt;
  number.amount = *amount;
  return number;
}

// The spoken quantity of the first candidate whose number reads, or nothing:
// `speak` turns the number and the unit into words.
template <typename Info, typename Speak>
std::optional<std::string> parse_measure(std::string_view text, const UnitTable<Info>& units,
                                         const AmountStyle& style, Speak speak) {
  const std::string_view s = unicode::trim(text);
  if (s.empty()) return std::nullopt;
  for (const UnitCandidate<Info>& candidate : unit_candidates(s, units)) {
    const std::string_view number_text = unicode::trim(s.substr(0, s.size() - candidate.symbol.size()));
    if (number_text.empty()) continue;
    if (std::optional<MeasureNumber> number = read_measure_number(number_text, style)) {
      return speak(*number, *candidate.info);
    }
  }
  return std::nullopt;
}

}  // namespace textnorm::tn

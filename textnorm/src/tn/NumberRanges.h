#pragma once

// The range reading every language's code route shares: two quantities
// joined by a hyphen or an en dash ("1914-1918", "5-10 km", "3–4 Eier"),
// spoken with the language's word between them ("bis", "a", "à").

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace textnorm::tn {

// A tagger of the language: the spoken form of a text, or nothing.
using QuantityReader = std::optional<std::string> (*)(std::string_view);

struct RangeWords {
  // Between the ends of a range.
  std::string_view range;
  // Between two whole numbers below a hundred whose first is not below the
  // second ("3-1"): a score rather than a range.
  std::string_view score;
  // Read the first end: a plain number.
  std::span<const QuantityReader> first;
  // Read the last end: a number, alone or with its unit or currency.
  std::span<const QuantityReader> last;
};

// `text` as "<first> <range word> <last>", or nothing: the first end holds
// only digits and a decimal mark (no sign, no bracket, no other mark), the
// dash stands between two digits (an en dash may have a space on each side),
// and each end is read whole by a reader of `words`. A hyphen inside a word
// ("A-1", "Covid-19") is no range.
std::optional<std::string> read_range(std::string_view text, const RangeWords& words);

}  // namespace textnorm::tn

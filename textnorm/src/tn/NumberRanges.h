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
  // Between the ends of a range, rising or falling ("70-19 v. Chr.").
  std::string_view range;
  // Read a plain number at either end: a count, or a decimal.
  QuantityReader cardinal;
  QuantityReader decimal;
  // Read the last end with its unit or currency ("10 km", "20 €").
  std::span<const QuantityReader> quantities;
  // Read a clock time at either end ("9:00-17:00 Uhr"); none where the
  // language reads no ranges of times.
  QuantityReader clock = nullptr;
};

// `text` as "<first> <range word> <last>", or nothing: the first end holds
// only digits and a decimal mark, or is a clock time (no sign, no bracket,
// no other mark), the
// dash stands between two digits (with a space on each side or none), and
// each end is read whole by a reader of `words`. A hyphen inside a word
// ("A-1", "Covid-19") is no range. Three plain numbers or more joined by
// hyphens ("90-60-90") are no range either but a list, read one by one
// and parted by commas, unless one begins with a zero ("2024-05-03").
std::optional<std::string> read_range(std::string_view text, const RangeWords& words);

}  // namespace textnorm::tn

/*
 * Writes spoken French fractions as "n/d", with an optional whole part joined by "et". For example
 * "trois et deux tiers" becomes "3 2/3". parse_simple_fraction reads the last word as the
 * denominator and all earlier words as the numerator. parse tries the mixed form first and falls
 * back to a simple fraction.
 */
#include "textnorm/src/itn/SpokenText.h"
#include "textnorm/src/itn/fr/Taggers.h"
#include "textnorm/src/text/TextEdits.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <array>

namespace textnorm::itn::fr::fraction {

namespace {

// Every word in "ième" is also a denominator with a final "s".
constexpr std::array<std::pair<std::string_view, int>, 30> kDenominators{{
    {"demi", 2},          {"demis", 2},          {"tiers", 3},          {"quart", 4},
    {"quarts", 4},        {"quatrième", 4},      {"cinquième", 5},      {"sixième", 6},
    {"septième", 7},      {"huitième", 8},       {"neuvième", 9},       {"dixième", 10},
    {"onzième", 11},      {"douzième", 12},      {"treizième", 13},     {"quatorzième", 14},
    {"quinzième", 15},    {"seizième", 16},      {"dix-septième", 17},  {"dix-huitième", 18},
    {"dix-neuvième", 19}, {"vingtième", 20},     {"trentième", 30},     {"quarantième", 40},
    {"cinquantième", 50}, {"soixantième", 60},   {"soixante-dixième", 70}, {"quatre-vingtième", 80},
    {"quatre-vingt-dixième", 90}, {"centième", 100},
}};

std::optional<int> denominator(std::string_view word) {
  // Only "ièmes" loses its final "s", since the plural forms of demi and quart are listed and
  // "tiers" has a single form. For example "cinquièmes" becomes "cinquième", which is 5.
  const std::string_view single = word.ends_with("ièmes") ? word.substr(0, word.size() - 1) : word;
  for (const auto& [spoken, value] : kDenominators) {
    if (single == spoken) return value;
  }
  return std::nullopt;
}

std::optional<Value> wholeNumber(std::string_view words) {
  // "un" and "une" are taken as 1 here, before the cardinal reader is used.
  if (words == "un" || words == "une") return 1;
  return cardinal::words_to_number(words);
}

}  // namespace

std::optional<std::string> parse_simple_fraction(std::string_view text) {
  const std::string_view t = unicode::trim(text);
  // A bare "demi" is one half. Any other single word is rejected below, because a numerator is
  // required.
  if (t == "demi") return "1/2";
  const std::vector<std::string_view> words = unicode::splitWhiteSpace(t);
  if (words.size() < 2) return std::nullopt;
  const std::optional<int> below = denominator(words.back());
  if (!below) return std::nullopt;
  const std::string numeratorWords =
      edit::join(std::span<const std::string_view>(words.data(), words.size() - 1), " ");
  const std::optional<Value> above = wholeNumber(numeratorWords);
  if (!above) return std::nullopt;
  // For example "trois quarts" gives "3/4".
  return int128::toDecimal(*above) + "/" + std::to_string(*below);
}

std::optional<std::string> parse(std::string_view text) {
  const std::string t = lowerTrimmed(text);
  // Only the first " et " splits the text into a whole number and a fraction.
  const std::size_t et = t.find(" et ");
  if (et != std::string::npos) {
    const std::optional<Value> whole = wholeNumber(unicode::trim(std::string_view(t).substr(0, et)));
    const std::optional<std::string> part = parse_simple_fraction(std::string_view(t).substr(et + 4));
    // Both sides must parse; otherwise the whole text is tried as a simple fraction.
    if (whole && part) return int128::toDecimal(*whole) + " " + *part;
  }
  return parse_simple_fraction(t);
}

}  // namespace textnorm::itn::fr::fraction

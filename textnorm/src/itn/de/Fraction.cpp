/*
 * Reads spoken German fractions into digits with a slash. parse lowercases the text, splits
 * one-word halves such as "zweieinhalb" apart and takes off a leading "minus". It then tries a
 * simple fraction, and after that a mixed number whose last two words form the fraction.
 * parse_simple_fraction accepts either a numerator with a word from the DENOMINATORS table ("drei
 * viertel" to "3/4") or a numerator with a cardinal ending in "stel".
 */
#include "textnorm/src/itn/SpokenText.h"
#include "textnorm/src/itn/de/Taggers.h"
#include "textnorm/src/text/TextEdits.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <array>
#include <vector>

namespace textnorm::itn::de::fraction {

namespace {

struct Denominator {
  std::string_view word;
  int value;
};

// Declined forms map to the same value; parse_denominator matches them as whole words.
constexpr std::array<Denominator, 44> DENOMINATORS{{
    {"halb", 2},          {"halbe", 2},          {"halbes", 2},        {"halber", 2},        {"halben", 2},
    {"halbem", 2},        {"drittel", 3},        {"drittels", 3},      {"viertel", 4},       {"viertels", 4},
    {"fünftel", 5},       {"fünftels", 5},       {"sechstel", 6},      {"sechstels", 6},     {"siebtel", 7},
    {"siebtels", 7},      {"achtel", 8},         {"achtels", 8},       {"neuntel", 9},       {"neuntels", 9},
    {"zehntel", 10},      {"zehntels", 10},      {"elftel", 11},       {"elftels", 11},      {"zwölftel", 12},
    {"zwölftels", 12},    {"dreizehntel", 13},   {"vierzehntel", 14},  {"fünfzehntel", 15},  {"sechzehntel", 16},
    {"siebzehntel", 17},  {"achtzehntel", 18},   {"neunzehntel", 19},  {"zwanzigstel", 20},  {"dreißigstel", 30},
    {"dreissigstel", 30}, {"vierzigstel", 40},   {"fünfzigstel", 50},  {"sechzigstel", 60},  {"siebzigstel", 70},
    {"achtzigstel", 80},  {"neunzigstel", 90},   {"hundertstel", 100}, {"nulltel", 0},
}};

// "null" counts 0 in a numerator; every other numerator is read as a number.
std::optional<Value> numerator(std::string_view words) {
  if (words == "null") return 0;
  return cardinal::words_to_number(words);
}

// Joins words[from, to) with single spaces; from must not exceed to.
std::string joined(const std::vector<std::string_view>& words, std::size_t from, std::size_t to) {
  return edit::join(std::span(words).subspan(from, to - from), " ");
}

// A half is said in one word with its count ("einhalb", "zweieinhalb",
// "eineinhalb"): its parts apart, as "zwei ein halb" is read.
std::string halvesApart(std::string_view text) {
  static constexpr std::string_view kHalf = "einhalb";
  if (!text.ends_with(kHalf)) return std::string(text);
  const std::string_view whole = text.substr(0, text.size() - kHalf.size());
  if (whole.empty()) return "ein halb";
  // A count written apart ("drei einhalb") or a prefix that is no number leaves the text as it
  // stands.
  if (whole.back() == ' ' || !cardinal::words_to_number(whole)) return std::string(text);
  return std::string(whole) + " ein halb";
}

}  // namespace

std::optional<Value> parse_denominator(std::string_view word) {
  for (const Denominator& d : DENOMINATORS) {
    if (d.word == word) return d.value;
  }
  return std::nullopt;
}

std::optional<std::string> parse_simple_fraction(std::string_view text) {
  const std::vector<std::string_view> words = unicode::splitWhiteSpace(text);
  const std::size_t n = words.size();
  // Every split is tried, from the shortest numerator up, and the words from i on, less "stel",
  // must read as a cardinal: "drei zwei hundertstel" tries numerator "drei" with denominator "zwei
  // hundert". The first split where both sides read wins, so a run ending in "stel" is taken as
  // one fraction before parse tries a mixed number.
  if (n >= 3 && words.back().ends_with("stel")) {
    for (std::size_t i = 1; i + 2 <= n; ++i) {
      std::string denominator = joined(words, i, n);
      // Drops the four bytes of "stel".
      denominator.resize(denominator.size() - 4);
      const std::optional<Value> below = cardinal::words_to_number(denominator);
      const std::optional<Value> above = numerator(joined(words, 0, i));
      if (below && above) return int128::toDecimal(*above) + "/" + int128::toDecimal(*below);
    }
  }
  if (n != 2) return std::nullopt;
  const std::optional<Value> below = parse_denominator(words[1]);
  if (!below) return std::nullopt;
  const std::optional<Value> above = numerator(words[0]);
  if (!above) return std::nullopt;
  return int128::toDecimal(*above) + "/" + int128::toDecimal(*below);
}

std::optional<std::string> parse(std::string_view text) {
  const std::string lower = halvesApart(lowerTrimmed(text));
  std::string_view rest = lower;
  std::string sign;
  if (rest.size() > 5 && rest.starts_with("minus ")) {
    rest.remove_prefix(6);
    sign = "-";
  }
  if (std::optional<std::string> simple = parse_simple_fraction(rest)) return sign + *simple;
  const std::vector<std::string_view> words = unicode::splitWhiteSpace(rest);
  const std::size_t n = words.size();
  // "zweieinhalb" arrives as "zwei ein halb". The simple reading fails, "halb" is a denominator,
  // "ein halb" gives "1/2" and "zwei" gives the whole, so the answer is "2 1/2".
  if (n <= 2 || !parse_denominator(words.back())) return std::nullopt;
  const std::optional<std::string> part = parse_simple_fraction(joined(words, n - 2, n));
  if (!part) return std::nullopt;
  const std::optional<Value> whole = cardinal::words_to_number(joined(words, 0, n - 2));
  if (!whole) return std::nullopt;
  return sign + int128::toDecimal(*whole) + " " + *part;
}

}  // namespace textnorm::itn::de::fraction

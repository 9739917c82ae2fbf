/*
 * Reads French number words into values and decimal text. words_to_number turns hyphens into
 * blanks and drops "et". It then sums words left to right in checked 128-bit arithmetic: "cent"
 * folds into the running group, and larger scales move that group into the total. parse rejects
 * bare small units, decides whether a text with blanks is a number phrase, and handles a leading
 * "moins". grouped_digits writes a value with blanks between groups of three digits.
 */
#include "textnorm/src/itn/SpokenText.h"
#include "textnorm/src/itn/fr/Taggers.h"
#include "textnorm/src/text/TextEdits.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <algorithm>
#include <array>
#include <span>
#include <unordered_map>

namespace textnorm::itn::fr::cardinal {

namespace {

using Table = std::unordered_map<std::string_view, std::int64_t>;

// Built on first use; a function-local static is initialised exactly once
// even when several threads arrive together.
const Table& ONES() {
  // "zero" maps to 0, but words_to_number still answers nothing for a zero total; parse reads
  // "zero" itself.
  static const Table table{
      {"zero", 0},  {"un", 1},    {"une", 1},    {"deux", 2},     {"trois", 3},     {"quatre", 4},
      {"cinq", 5},  {"six", 6},   {"sept", 7},   {"huit", 8},     {"neuf", 9},      {"dix", 10},
      {"onze", 11}, {"douze", 12}, {"treize", 13}, {"quatorze", 14}, {"quinze", 15}, {"seize", 16},
  };
  return table;
}

// "vingt" is no row here: it multiplies a unit before it ("quatre-vingts").
const Table& TENS() {
  static const Table table{
      {"trente", 30},   {"quarante", 40}, {"cinquante", 50}, {"soixante", 60},
      {"septante", 70}, {"huitante", 80}, {"octante", 80},   {"nonante", 90},
  };
  return table;
}

// The largest scale, "trillion", is kMillion cubed, 10^18, which fits in Value.
constexpr Value kMillion = 1'000'000;

const std::unordered_map<std::string_view, Value>& SCALES() {
  static const std::unordered_map<std::string_view, Value> table{
      {"cent", 100},
      {"cents", 100},
      {"mille", 1'000},
      {"million", kMillion},
      {"millions", kMillion},
      {"milliard", kMillion * 1'000},
      {"milliards", kMillion * 1'000},
      {"billion", kMillion * kMillion},
      {"billions", kMillion * kMillion},
      {"billiard", kMillion * kMillion * 1'000},
      {"billiards", kMillion * kMillion * 1'000},
      {"trillion", kMillion * kMillion * kMillion},
      {"trillions", kMillion * kMillion * kMillion},
  };
  return table;
}

constexpr std::array<std::string_view, 10> kSmallWords{
    "un", "une", "deux", "trois", "quatre", "cinq", "six", "sept", "huit", "neuf",
};

// Plain substring tests, in this order: one of them makes a text with blanks
// a number phrase ("mil" included, though no table holds it).
constexpr std::array<std::string_view, 15> kPhraseMarks{
    "cent",     "cents",    "mille",     "mil",      "million",   "millions",  "milliard", "milliards",
    "billion",  "billions", "billiard",  "billiards", "trillion", "trillions", " et ",
};

std::optional<std::int64_t> lookup(const Table& table, std::string_view word) {
  const auto it = table.find(word);
  if (it == table.end()) return std::nullopt;
  return it->second;
}

bool isOneOf(std::span<const std::string_view> words, std::string_view word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

constexpr std::string_view kUnits[] = {"un", "une", "deux", "trois", "quatre", "cinq", "six", "sept", "huit", "neuf"};
constexpr std::string_view kTeens[] = {"dix", "onze", "douze", "treize", "quatorze", "quinze", "seize"};
constexpr std::string_view kLastThree[] = {"sept", "huit", "neuf"};
constexpr std::string_view kTensWords[] = {"vingt",    "trente",   "quarante", "cinquante", "soixante",
                                           "septante", "huitante", "octante",  "nonante"};

// Ten to nineteen after "soixante" or "quatre-vingt": "dix", "onze" ...
// "seize", or "dix" with "sept", "huit" or "neuf".
bool isTeen(std::span<const std::string_view> words) {
  if (words.size() == 1) return isOneOf(kTeens, words[0]);
  return words.size() == 2 && words[0] == "dix" && isOneOf(kLastThree, words[1]);
}

}  // namespace

// Accepts only the multi-word forms below a hundred that the branches below list. These include
// "dix-sept", "quatre-vingts", "quatre-vingt-deux", "quatre-vingt-dix-neuf", a tens word with one
// unit ("trente deux") and "soixante" with a teen ("soixante-douze"). Hyphens become blanks first.
bool is_compound_below_hundred(std::string_view text) {
  std::string spaced(text);
  std::replace(spaced.begin(), spaced.end(), '-', ' ');
  const std::vector<std::string_view> words = unicode::splitWhiteSpace(spaced);
  if (words.size() < 2) return false;
  const std::span<const std::string_view> rest = std::span(words).subspan(1);
  if (words[0] == "dix") return words.size() == 2 && isOneOf(kLastThree, words[1]);
  if (words[0] == "quatre" && (words[1] == "vingt" || words[1] == "vingts")) {
    const std::span<const std::string_view> after = rest.subspan(1);
    if (after.empty()) return true;
    // Only "vingt" without an s takes a tail, so "quatre vingts deux" is rejected.
    return words[1] == "vingt" && ((after.size() == 1 && isOneOf(kUnits, after[0])) || isTeen(after));
  }
  if (!isOneOf(kTensWords, words[0])) return false;
  // Exactly one unit must follow, so "trente et un" fails here; parse accepts it through the " et
  // " mark instead.
  if (rest.size() == 1 && isOneOf(kUnits, rest[0])) return true;
  return words[0] == "soixante" && isTeen(rest);
}

std::optional<Value> words_to_number(std::string_view text) {
  std::string spaced(text);
  std::replace(spaced.begin(), spaced.end(), '-', ' ');
  spaced = edit::replaceAll(edit::replaceAll(spaced, " et ", " "), "  ", " ");
  const std::vector<std::string_view> words = unicode::splitWhiteSpace(spaced);
  if (words.empty()) return std::nullopt;
  // total holds finished groups of a thousand and above, current the group still open, and last
  // the most recent small value, which a following "vingt" may multiply.
  Value total = 0;
  Value current = 0;
  Value last = 0;
  for (std::string_view word : words) {
    const auto scale = SCALES().find(word);
    if (scale != SCALES().end()) {
      // "cent" multiplies the open group: "trois cent" gives 300, and a bare "cent" gives 100.
      if (scale->second == 100) {
        if (current == 0) {
          current = 100;
        } else {
          const std::optional<Value> product = int128::multiply(current, 100);
          if (!product) return std::nullopt;
          current = *product;
        }
      } else {
        // A bare "mille" counts as 1 × 1000. "deux millions trois cent mille" adds 2,000,000 and
        // then 300 × 1000 to the total.
        const std::optional<Value> product = int128::multiply(std::max<Value>(current, 1), scale->second);
        if (!product) return std::nullopt;
        const std::optional<Value> sum = int128::add(total, *product);
        if (!sum) return std::nullopt;
        total = *sum;
        current = 0;
      }
      last = 0;
      continue;
    }
    std::optional<std::int64_t> value = lookup(ONES(), word);
    if (!value) value = lookup(TENS(), word);
    if (value) {
      const std::optional<Value> sum = int128::add(current, *value);
      if (!sum) return std::nullopt;
      current = *sum;
      last = *value;
      continue;
    }
    if (word != "vingt" && word != "vingts") return std::nullopt;
    // A unit of 2 to 4 just before is the multiplier of twenty.
    const Value added = (last >= 2 && last <= 4) ? last * 19 : 20;
    const std::optional<Value> sum = int128::add(current, added);
    if (!sum) return std::nullopt;
    current = *sum;
    last = (last >= 2 && last <= 4) ? last * 20 : 20;
  }
  const std::optional<Value> result = int128::add(total, current);
  // A zero total answers nothing, so "zero" is read only by parse.
  if (!result || *result == 0) return std::nullopt;
  return result;
}

std::optional<std::string> parse(std::string_view text) {
  const std::string t = lowerTrimmed(text);
  // A text that is only one of these units answers nothing; one-word numbers from "dix" up still
  // read.
  for (std::string_view word : kSmallWords) {
    if (t == word) return std::nullopt;
  }
  if (t == "zero") return t;
  std::string_view rest = t;
  // A text with blanks must hold a phrase mark, be one word after "moins", or be a compound below
  // a hundred. "deux trois" fails all three; "moins cinq" passes and gives "-5".
  if (rest.find(' ') != std::string_view::npos) {
    const bool phrase = std::any_of(kPhraseMarks.begin(), kPhraseMarks.end(),
                                    [&](std::string_view mark) { return rest.find(mark) != std::string_view::npos; });
    const std::string_view magnitude = rest.starts_with("moins ") ? rest.substr(6) : rest;
    const bool oneWord = magnitude.find(' ') == std::string_view::npos;
    if (!phrase && !oneWord && !is_compound_below_hundred(magnitude)) return std::nullopt;
  }
  const bool negative = rest.size() >= 6 && rest.starts_with("moins ");
  if (negative) rest.remove_prefix(6);
  const std::optional<Value> value = words_to_number(rest);
  if (!value) return std::nullopt;
  return (negative ? "-" : "") + int128::toDecimal(*value);
}

}  // namespace textnorm::itn::fr::cardinal

namespace textnorm::itn::fr {

// A blank goes before each digit with a multiple of three digits after it, so 1234567 becomes "1
// 234 567".
std::string grouped_digits(Value value) {
  const std::string digits = int128::toDecimal(value);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ' ';
    out += digits[i];
  }
  return out;
}

}  // namespace textnorm::itn::fr

#include "textnorm/src/itn/en/Taggers.h"
#include "textnorm/src/text/TextEdits.h"
#include "textnorm/src/unicode/CaseMapping.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <cstdint>
#include <unordered_map>

namespace textnorm::itn::en::ordinal {

namespace {

using Table = std::unordered_map<std::string_view, std::int64_t>;

const Table& ORDINAL_ONES() {
  static const Table table{
      {"zeroth", 0},       {"first", 1},        {"second", 2},       {"third", 3},
      {"fourth", 4},       {"fifth", 5},        {"sixth", 6},        {"seventh", 7},
      {"eighth", 8},       {"ninth", 9},        {"tenth", 10},       {"eleventh", 11},
      {"twelfth", 12},     {"thirteenth", 13},  {"fourteenth", 14},  {"fifteenth", 15},
      {"sixteenth", 16},   {"seventeenth", 17}, {"eighteenth", 18},  {"nineteenth", 19},
  };
  return table;
}

const Table& ORDINAL_TENS() {
  static const Table table{
      {"twentieth", 20}, {"thirtieth", 30},  {"fortieth", 40},  {"fiftieth", 50},
      {"sixtieth", 60},  {"seventieth", 70}, {"eightieth", 80}, {"ninetieth", 90},
  };
  return table;
}

const Table& ORDINAL_SCALES() {
  static const Table table{
      {"hundredth", 100},
      {"thousandth", 1'000},
      {"millionth", 1'000'000},
      {"billionth", 1'000'000'000},
  };
  return table;
}

std::string_view suffix(Value n) {
  const Value lastTwo = n % 100;
  if (lastTwo >= 11 && lastTwo <= 13) return "th";
  switch (static_cast<int>(n % 10)) {
    case 1: return "st";
    case 2: return "nd";
    case 3: return "rd";
    default: return "th";
  }
}

// The number words before an ordinal word, with an "and" that joins the
// ordinal to a hundred or a scale word ("one hundred and first") set aside.
std::string prefixWords(std::span<const std::string_view> words) {
  if (words.size() >= 2 && words.back() == "and" && cardinal::is_scale_word(words[words.size() - 2])) {
    words = words.first(words.size() - 1);
  }
  return edit::join(words, " ");
}

// Whether an ordinal of `table` follows the number word `before` inside one
// number: a unit ordinal after a tens word ("twenty first"), any ordinal
// after "hundred" or a scale word ("one hundred second").
bool composes(std::string_view before, const Table* table, std::int64_t value) {
  if (cardinal::is_scale_word(before)) return true;
  return table == &ORDINAL_ONES() && value >= 1 && value <= 9 && cardinal::is_tens_word(before);
}

}  // namespace

std::optional<Value> value(std::string_view text) {
  const std::string lower = unicode::toLowerFull(text);
  const std::vector<std::string_view> words = unicode::splitWhiteSpace(lower);
  if (words.empty()) return std::nullopt;
  const std::string_view last = words.back();
  for (const Table* table : {&ORDINAL_ONES(), &ORDINAL_TENS(), &ORDINAL_SCALES()}) {
    const auto it = table->find(last);
    if (it == table->end()) continue;
    if (words.size() == 1) return it->second;
    const std::string prefix = prefixWords(std::span(words).first(words.size() - 1));
    const std::optional<Value> before = cardinal::words_to_number(prefix);
    if (!before) return std::nullopt;
    // A scale ordinal names the whole number with its last scale: "one
    // thousand two hundredth" is the 1200th.
    if (table == &ORDINAL_SCALES()) {
      return cardinal::words_to_number(prefix + " " + std::string(last.substr(0, last.size() - 2)));
    }
    const std::string_view lastBefore = unicode::splitWhiteSpace(prefix).back();
    if (!composes(lastBefore, table, it->second)) return std::nullopt;
    return int128::add(*before, it->second);
  }
  return std::nullopt;
}

namespace {

// The parts a whole is cut into, said as ordinals, and what else names
// them: "two thirds" is 2/3, "three quarters" 3/4. "Second" names no part
// (a half does): "one second" is a length of time.
std::optional<Value> partOfWhole(std::string_view lowerWord) {
  if (lowerWord == "half" || lowerWord == "halves") return 2;
  if (lowerWord == "quarter" || lowerWord == "quarters") return 4;
  std::string_view singular = lowerWord;
  const std::optional<Value> plain = value(singular);
  if (plain && *plain >= 3) return plain;
  if (singular.ends_with('s')) singular.remove_suffix(1);
  const std::optional<Value> part = singular.size() < lowerWord.size() ? value(singular) : std::nullopt;
  if (part && *part >= 3) return part;
  return std::nullopt;
}

// "two thirds" 2/3, "one quarter" 1/4: a whole number of parts.
std::optional<std::string> fraction(std::span<const std::string_view> words) {
  if (words.size() < 2) return std::nullopt;
  const std::string last = unicode::toLowerFull(words.back());
  const std::optional<Value> parts = partOfWhole(last);
  if (!parts) return std::nullopt;
  const std::optional<Value> count = cardinal::words_to_number(edit::join(words.first(words.size() - 1), " "));
  if (!count || *count < 1) return std::nullopt;
  // "one thirds" and "two third" are no fraction said right.
  const bool plural = last.ends_with('s');
  if ((*count == 1) == plural) return std::nullopt;
  return int128::toDecimal(*count) + "/" + int128::toDecimal(*parts);
}

}  // namespace

std::optional<std::string> parse(std::string_view text) {
  if (const std::optional<Value> n = value(text)) return int128::toDecimal(*n) + std::string(suffix(*n));
  // A whole number before an ordinal word that cannot continue it and names
  // no part of a whole counts that word: "one second" is a length of time.
  const std::vector<std::string_view> words = unicode::splitWhiteSpace(text);
  if (std::optional<std::string> share = fraction(words)) return share;
  if (words.size() < 2) return std::nullopt;
  const std::string last = unicode::toLowerFull(words.back());
  if (!ORDINAL_ONES().contains(last) && !ORDINAL_TENS().contains(last)) return std::nullopt;
  const std::optional<Value> count =
      cardinal::words_to_number(edit::join(std::span(words).first(words.size() - 1), " "));
  if (!count) return std::nullopt;
  return int128::toDecimal(*count) + " " + std::string(words.back());
}

}  // namespace textnorm::itn::en::ordinal

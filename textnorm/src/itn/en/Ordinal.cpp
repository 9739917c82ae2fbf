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

}  // namespace

std::optional<std::string> parse(std::string_view text) {
  const std::string lower = unicode::toLowerFull(text);
  const std::vector<std::string_view> words = unicode::splitWhiteSpace(lower);
  if (words.empty()) return std::nullopt;
  const std::string_view last = words.back();
  std::optional<std::int64_t> v;
  bool scale = false;
  for (const Table* table : {&ORDINAL_ONES(), &ORDINAL_TENS(), &ORDINAL_SCALES()}) {
    if (const auto it = table->find(last); it != table->end()) {
      v = it->second;
      scale = table == &ORDINAL_SCALES();
      break;
    }
  }
  if (!v) return std::nullopt;
  std::optional<Value> n = *v;
  if (words.size() > 1) {
    const std::optional<Value> prefix =
        cardinal::words_to_number(edit::join(std::span(words).first(words.size() - 1), " "));
    if (!prefix) return std::nullopt;
    n = scale ? int128::multiply(*prefix, *v) : int128::add(*prefix, *v);
    if (!n) return std::nullopt;
  }
  return int128::toDecimal(*n) + std::string(suffix(*n));
}

}  // namespace textnorm::itn::en::ordinal

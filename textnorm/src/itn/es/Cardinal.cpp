/*
 * Turns Spanish number words into integers and decides which spoken phrases are written as digits.
 * words_to_number first swaps each two-word scale for a single marker token, then walks the words:
 * ones, tens and hundreds add into a running group, "mil" multiplies that group in place, and
 * larger scales multiply it and move it into the total. parse sits on top and handles a leading
 * list comma, "entre … y …" ranges and a "menos" sign. It leaves the words for 0 to 9 as spoken,
 * along with phrases that have no structure word. The word tables are function-local statics that
 * all of these functions share.
 */
#include "textnorm/src/itn/SpokenText.h"
#include "textnorm/src/itn/es/Taggers.h"
#include "textnorm/src/text/TextEdits.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace textnorm::itn::es::cardinal {

namespace {

using Table = std::unordered_map<std::string_view, std::int64_t>;

// Built on first use; a function-local static is initialised exactly once
// even when several threads arrive together.
const Table& ONES() {
  // Spanish writes 21 to 29 as single words, so this table runs from 0 to 29 and includes the
  // short and feminine forms. TENS therefore starts at 30.
  static const Table table{
      {"cero", 0},          {"uno", 1},         {"un", 1},           {"una", 1},           {"dos", 2},
      {"tres", 3},          {"cuatro", 4},      {"cinco", 5},        {"seis", 6},          {"siete", 7},
      {"ocho", 8},          {"nueve", 9},       {"diez", 10},        {"once", 11},         {"doce", 12},
      {"trece", 13},        {"catorce", 14},    {"quince", 15},      {"dieciséis", 16},    {"diecisiete", 17},
      {"dieciocho", 18},    {"diecinueve", 19}, {"veinte", 20},      {"veintiún", 21},     {"veintiuno", 21},
      {"veintiuna", 21},    {"veintidós", 22},  {"veintitrés", 23},  {"veinticuatro", 24}, {"veinticinco", 25},
      {"veintiséis", 26},   {"veintisiete", 27}, {"veintiocho", 28}, {"veintinueve", 29},
  };
  return table;
}

const Table& TENS() {
  static const Table table{
      {"treinta", 30}, {"cuarenta", 40}, {"cincuenta", 50}, {"sesenta", 60},
      {"setenta", 70}, {"ochenta", 80},  {"noventa", 90},
  };
  return table;
}

// Both "cien" and "ciento" are 100, and each hundred has a masculine and a feminine form.
const Table& HUNDREDS() {
  static const Table table{
      {"cien", 100},          {"ciento", 100},        {"doscientos", 200},   {"doscientas", 200},
      {"trescientos", 300},   {"trescientas", 300},   {"cuatrocientos", 400}, {"cuatrocientas", 400},
      {"quinientos", 500},    {"quinientas", 500},    {"seiscientos", 600},  {"seiscientas", 600},
      {"setecientos", 700},   {"setecientas", 700},   {"ochocientos", 800},  {"ochocientas", 800},
      {"novecientos", 900},   {"novecientas", 900},
  };
  return table;
}

constexpr Value kMillion = 1'000'000;
// Long scale: a billón is 10^12, a trillón 10^18 and a cuatrillón 10^24. The last is beyond
// std::int64_t, so scales are held as Value and not in the std::int64_t word tables.
constexpr Value kBillion = kMillion * kMillion;

const std::unordered_map<std::string_view, Value>& SCALES() {
  static const std::unordered_map<std::string_view, Value> table{
      {"mil", 1'000},
      {"millón", kMillion},
      {"millones", kMillion},
      {"millardo", kMillion * 1'000},
      {"millardos", kMillion * 1'000},
      {"billón", kBillion},
      {"billones", kBillion},
      {"trillón", kBillion * kMillion},
      {"trillones", kBillion * kMillion},
      {"cuatrillón", kBillion * kBillion},
      {"cuatrillones", kBillion * kBillion},
  };
  return table;
}

// Two-word scales read as one ("dos mil millones" is 2 × 10^9), replaced by
// markers that no spoken word can be.
struct Marker {
  std::string_view phrase;
  std::string_view token;
  Value value;
};

// The values are 10^21, 10^15 and 10^9. Each token starts with a control byte, so splitting on
// white space keeps it whole and it can never match a table word.
constexpr Marker MARKERS[] = {
    {"mil trillones", "\x01MIL_TRILLONES", kBillion * kMillion * 1'000},
    {"mil billones", "\x01MIL_BILLONES", kBillion * 1'000},
    {"mil millones", "\x01MIL_MILLONES", kMillion * 1'000},
};

// The words for 0 to 9 stay words; "un" above all, which is the article
// ("un momento") far more often than the number.
constexpr std::string_view PASSTHROUGH[] = {
    "cero", "uno", "una", "un", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve",
};

constexpr std::string_view STRUCTURE_WORDS[] = {
    "cien", "ciento", "doscientos", "doscientas", "trescientos", "trescientas", "cuatrocientos", "cuatrocientas",
    "quinientos", "quinientas", "seiscientos", "seiscientas", "setecientos", "setecientas", "ochocientos",
    "ochocientas", "novecientos", "novecientas", "mil", "millón", "millones", "millardo", "millardos", "billón",
    "billones", "trillón", "trillones", "cuatrillón", "cuatrillones",
    // Heavy-structure words end here.
    "y", "menos", "entre", "diez", "once", "doce", "trece", "catorce", "quince", "dieciséis", "diecisiete",
    "dieciocho", "diecinueve", "veinte", "veintiún", "veintiuno", "veintiuna", "veintidós", "veintitrés",
    "veinticuatro", "veinticinco", "veintiséis", "veintisiete", "veintiocho", "veintinueve", "treinta", "cuarenta",
    "cincuenta", "sesenta", "setenta", "ochenta", "noventa",
};
// This must equal the number of entries before the marker comment in STRUCTURE_WORDS: 18 hundreds
// forms and 11 scale words. Adding a hundred or a scale means updating it.
constexpr std::size_t kHeavyStructureWords = 29;

// Only the first `count` entries are searched. Passing kHeavyStructureWords limits the check to
// hundreds and scales.
bool isStructureWord(std::string_view word, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (word == STRUCTURE_WORDS[i]) return true;
  }
  return false;
}

std::optional<std::int64_t> lookup(const Table& table, std::string_view word) {
  const auto it = table.find(word);
  if (it == table.end()) return std::nullopt;
  return it->second;
}

bool isPassthrough(std::string_view text) {
  for (std::string_view word : PASSTHROUGH) {
    if (text == word) return true;
  }
  return false;
}

}  // namespace

// Trace of "dos mil trescientos cuarenta y cinco": dos sets current to 2; mil makes current 2000;
// trescientos raises it to 2300; cuarenta to 2340; "y" is skipped; cinco gives 2345, which is
// added to total 0. With "tres millones doscientos mil", millones moves 3,000,000 into total, and
// 200,000 is left in current.
std::optional<Value> words_to_number(std::string_view text) {
  const std::string_view trimmed = unicode::trim(text);
  if (trimmed.empty()) return std::nullopt;
  std::string marked(trimmed);
  for (const Marker& m : MARKERS) marked = edit::replaceAll(marked, m.phrase, m.token);
  Value total = 0;
  Value current = 0;
  bool anyWord = false;
  bool masculineHundreds = false;
  for (std::string_view word : unicode::splitWhiteSpace(marked)) {
    if (word == "y") continue;
    anyWord = true;
    // "ochocientos una odisea": the feminine one agrees with the noun after
    // it, not with the masculine hundreds before it, so it is the article
    // and no part of the number (a feminine count says "ochocientas una").
    if (masculineHundreds && word.ends_with("una")) return std::nullopt;
    // Once set, this flag stays set, so any later word ending in "una", "veintiuna" included,
    // fails the whole phrase.
    if (word.ends_with("ientos")) masculineHundreds = true;
    // A scale with no count before it counts one of itself, so "millón" alone is 10^6.
    const Value m = current != 0 ? current : 1;
    const Marker* marker = nullptr;
    for (const Marker& candidate : MARKERS) {
      if (word == candidate.token) marker = &candidate;
    }
    const auto scale = SCALES().find(word);
    if (marker != nullptr || scale != SCALES().end()) {
      const Value v = marker != nullptr ? marker->value : scale->second;
      const std::optional<Value> product = int128::multiply(v, m);
      if (!product) return std::nullopt;
      // Only "mil" keeps its product in current. Lower words can then add onto it, and a larger
      // scale after it multiplies the whole group.
      if (marker == nullptr && v == 1'000) {
        current = *product;
        continue;
      }
      const std::optional<Value> sum = int128::add(total, *product);
      if (!sum) return std::nullopt;
      total = *sum;
      current = 0;
      continue;
    }
    std::optional<std::int64_t> value = lookup(HUNDREDS(), word);
    if (!value) value = lookup(ONES(), word);
    if (!value) value = lookup(TENS(), word);
    // An unknown word rejects the whole phrase; there is no partial result.
    if (!value) return std::nullopt;
    const std::optional<Value> sum = int128::add(current, *value);
    if (!sum) return std::nullopt;
    current = *sum;
  }
  if (!anyWord) return std::nullopt;
  const std::optional<Value> result = int128::add(total, current);
  if (!result) return std::nullopt;
  // Zero is accepted only for the exact text "cero". "cero cero" sums to 0 and is rejected.
  if (*result == 0 && trimmed != "cero") return std::nullopt;
  return result;
}

// The dereference holds because every PASSTHROUGH word appears in ONES.
std::optional<int> word_to_digit(std::string_view word) {
  if (word == "un") return 1;
  if (!isPassthrough(word)) return std::nullopt;
  return static_cast<int>(*lookup(ONES(), word));
}

bool contains_heavy_structure(std::string_view text) {
  for (std::string_view word : unicode::splitWhiteSpace(text)) {
    if (isStructureWord(word, kHeavyStructureWords)) return true;
  }
  return false;
}

std::optional<std::string> parse(std::string_view text) {
  const std::string t = lowerTrimmed(text);
  if (t.empty()) return std::nullopt;
  const std::string_view view = t;
  // After a list comma, a digit word stays spoken but keeps the comma. Any other number is written
  // in digits.
  if (view.starts_with(", ")) {
    const std::string_view r = view.substr(2);
    if (isPassthrough(r)) return ", " + std::string(r);
    const std::optional<Value> value = words_to_number(r);
    if (!value) return std::nullopt;
    return ", " + int128::toDecimal(*value);
  }
  // The range splits at the first " y ", so the left number cannot itself contain "y".
  if (view.starts_with("entre ") && view.find(" y ") != std::string_view::npos) {
    const std::string_view a = view.substr(6);
    const std::size_t y = a.find(" y ");
    // Reached when the only " y " starts inside the "entre " prefix, as in "entre y dos".
    if (y == std::string_view::npos) return std::nullopt;
    const std::optional<Value> left = words_to_number(a.substr(0, y));
    const std::optional<Value> right = words_to_number(a.substr(y + 3));
    if (!left || !right) return std::nullopt;
    return "entre " + int128::toDecimal(*left) + " y " + int128::toDecimal(*right);
  }
  if (isPassthrough(view)) return t;
  // A multi-word phrase needs at least one structure word; "dos tres" has none, so it stays
  // spoken. Four or more counted words also need a hundred or a scale: "treinta y uno cuarenta y
  // dos" is rejected.
  if (view.find(' ') != std::string_view::npos) {
    const std::vector<std::string_view> words = unicode::splitWhiteSpace(view);
    bool structured = false;
    std::size_t counted = 0;
    for (std::string_view word : words) {
      structured = structured || isStructureWord(word, std::size(STRUCTURE_WORDS));
      if (word != "y") ++counted;
    }
    if (!structured) return std::nullopt;
    if (counted >= 4 && !contains_heavy_structure(view)) return std::nullopt;
  }
  // Six characters are dropped, the length of "menos ". A bare "menos" has no trailing space after
  // trimming and fails in words_to_number.
  const bool negative = view.starts_with("menos ");
  const std::optional<Value> value = words_to_number(negative ? view.substr(6) : view);
  if (!value) return std::nullopt;
  return (negative ? "-" : "") + int128::toDecimal(*value);
}

}  // namespace textnorm::itn::es::cardinal

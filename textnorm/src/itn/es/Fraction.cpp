/*
 * Converts spoken Spanish fractions to the form "n/d", with an optional whole part and minus sign.
 * parse first returns a few fixed phrases unchanged, then strips "menos ". Next it tries a whole
 * number joined by " y " to a simple fraction, and after that a simple fraction alone.
 * parse_simple_fraction reads the last word as the denominator, using the table or an "avo"-based
 * stem, and the words before it as the numerator.
 */
#include "textnorm/src/itn/SpokenText.h"
#include "textnorm/src/itn/es/Taggers.h"
#include "textnorm/src/text/TextEdits.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <vector>

namespace textnorm::itn::es::fraction {

namespace {

// Lists masculine, feminine and plural forms of each denominator. Twenty has two spellings,
// "veinteavo" and "vigésimo".
constexpr std::pair<std::string_view, int> DENOMINATORS[] = {
    {"medio", 2},          {"media", 2},          {"medios", 2},          {"medias", 2},
    {"tercio", 3},         {"tercios", 3},        {"cuarto", 4},          {"cuarta", 4},
    {"cuartos", 4},        {"cuartas", 4},        {"quinto", 5},          {"quinta", 5},
    {"quintos", 5},        {"quintas", 5},        {"sexto", 6},           {"sextos", 6},
    {"séptimo", 7},        {"séptimos", 7},       {"octavo", 8},          {"octavos", 8},
    {"noveno", 9},         {"novenos", 9},        {"décimo", 10},         {"décimos", 10},
    {"onceavo", 11},       {"onceavos", 11},      {"doceavo", 12},        {"doceavos", 12},
    {"treceavo", 13},      {"treceavos", 13},     {"catorceavo", 14},     {"catorceavos", 14},
    {"quinceavo", 15},     {"quinceavos", 15},    {"dieciseisavo", 16},   {"dieciseisavos", 16},
    {"diecisieteavo", 17}, {"diecisieteavos", 17}, {"dieciochoavo", 18},  {"dieciochoavos", 18},
    {"diecinueveavo", 19}, {"diecinueveavos", 19}, {"veinteavo", 20},     {"veinteavos", 20},
    {"vigésimo", 20},      {"vigésimos", 20},     {"treintavo", 30},      {"treintavos", 30},
    {"cuarentavo", 40},    {"cuarentavos", 40},   {"cincuentavo", 50},    {"cincuentavos", 50},
};

// These are matched only against the whole lowercased text, before the sign is stripped, and are
// returned as words rather than as "1/2".
constexpr std::string_view FIXED_PHRASES[] = {
    "medio", "media", "un medio", "una media", "un cuarto", "una cuarta", "un tercio",
};

// A denominator built on "avo": "treintaiunavos" 31, "cientodosavos" 102.
std::optional<int> stemDenominator(std::string_view word) {
  std::string_view stem;
  // The first ending that fits is removed, and the length test keeps the stem from being empty.
  for (std::string_view ending : {"avos", "avas", "avo", "ava"}) {
    if (word.size() > ending.size() && word.ends_with(ending)) {
      stem = word.substr(0, word.size() - ending.size());
      break;
    }
  }
  // An empty stem means none of the endings fit.
  if (stem.empty()) return std::nullopt;
  if (stem == "treintaun" || stem == "treintaiun") return 31;
  if (stem == "cuarentiun") return 41;
  if (stem == "cientoun") return 101;
  // "ciento" is tried before "cien". "cientodosavos" gives stem "cientodos", which leaves "dos",
  // so the result is 102. If what follows "ciento" is not a unit, the shorter "cien" prefix is
  // tried as well.
  for (std::string_view hundred : {"ciento", "cien"}) {
    if (!stem.starts_with(hundred)) continue;
    if (const std::optional<int> unit = parse_denom_unit(stem.substr(hundred.size()))) return 100 + *unit;
  }
  return std::nullopt;
}

// Exact table entries win over the stem rules.
std::optional<int> denominator(std::string_view word) {
  for (const auto& [spoken, value] : DENOMINATORS) {
    if (word == spoken) return value;
  }
  return stemDenominator(word);
}

}  // namespace

// Leaves out "cero", so no stem like "cientocero" is read as 100.
std::optional<int> parse_denom_unit(std::string_view word) {
  if (word == "cero") return std::nullopt;
  return cardinal::word_to_digit(word);
}

// "tres cuartos" gives "3/4". "un", "una" and "uno" give 1 directly, without calling
// words_to_number. At least two words are needed, so a bare denominator fails.
std::optional<std::string> parse_simple_fraction(std::string_view text) {
  const std::vector<std::string_view> words = unicode::splitWhiteSpace(text);
  if (words.size() < 2) return std::nullopt;
  const std::optional<int> below = denominator(words.back());
  if (!below) return std::nullopt;
  const std::string above = edit::join(std::span(words).first(words.size() - 1), " ");
  std::optional<Value> value;
  if (above == "un" || above == "una" || above == "uno") {
    value = 1;
  } else {
    value = cardinal::words_to_number(above);
  }
  if (!value) return std::nullopt;
  return int128::toDecimal(*value) + "/" + std::to_string(*below);
}

std::optional<std::string> parse(std::string_view text) {
  const std::string lower = lowerTrimmed(text);
  for (std::string_view phrase : FIXED_PHRASES) {
    if (lower == phrase) return lower;
  }
  std::string_view t = lower;
  std::string sign;
  if (t.size() >= 6 && t.starts_with("menos ")) {
    t.remove_prefix(6);
    sign = "-";
  }
  // The text is split at its first " y ". "dos y tres cuartos" gives "2 3/4", and "treinta y dos
  // tercios" is read as whole "treinta" plus the fraction "dos tercios", if both parse.
  if (const std::size_t y = t.find(" y "); y != std::string_view::npos) {
    const std::optional<std::string> part = parse_simple_fraction(t.substr(y + 3));
    // The whole part is read only if the fraction part parsed. If either fails, the full text is
    // tried as a simple fraction.
    const std::optional<Value> whole = part ? cardinal::words_to_number(t.substr(0, y)) : std::nullopt;
    if (whole) return sign + int128::toDecimal(*whole) + " " + *part;
  }
  const std::optional<std::string> simple = parse_simple_fraction(t);
  if (!simple) return std::nullopt;
  return sign + *simple;
}

}  // namespace textnorm::itn::es::fraction

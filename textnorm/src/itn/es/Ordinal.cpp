/*
 * Converts spoken Spanish ordinals into a numeral with a masculine, feminine or shortened suffix.
 * parse sets aside a leading parenthesised part and adds it back to the result. Lone words from
 * first to ninth are returned unchanged, but only when there is no prefix. A whole-text match in
 * ORDINALS is written at once. Otherwise two or more words, each from ORDINALS or ORDINAL_UNITS,
 * are added up, and the last word sets the suffix.
 */
#include "textnorm/src/itn/SpokenText.h"
#include "textnorm/src/itn/es/Taggers.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <cstdint>
#include <unordered_map>

namespace textnorm::itn::es::ordinal {

namespace {

// The written suffix: masculine ".º", feminine ".ª", and ".ᵉʳ" for the
// shortened forms before a noun ("primer", "tercer").
enum class Gender { m, f, r };

// The numeric value, plus the suffix to write after it.
struct Entry {
  std::int64_t value;
  Gender gender;
};

using Table = std::unordered_map<std::string_view, Entry>;

// Holds ordinals from ten upward. They are matched against the whole text or against each word of
// a compound.
const Table& ORDINALS() {
  static const Table table{
      {"décimo", {10, Gender::m}},          {"décima", {10, Gender::f}},
      {"undécimo", {11, Gender::m}},        {"undécima", {11, Gender::f}},
      {"decimoprimero", {11, Gender::m}},   {"decimoprimera", {11, Gender::f}},
      {"decimoprimer", {11, Gender::r}},    {"duodécimo", {12, Gender::m}},
      {"duodécima", {12, Gender::f}},       {"decimotercero", {13, Gender::m}},
      {"decimotercera", {13, Gender::f}},   {"decimocuarto", {14, Gender::m}},
      {"decimoquinto", {15, Gender::m}},    {"decimosexto", {16, Gender::m}},
      {"decimoséptimo", {17, Gender::m}},   {"decimoctavo", {18, Gender::m}},
      {"decimonoveno", {19, Gender::m}},    {"vigésimo", {20, Gender::m}},
      {"vigésima", {20, Gender::f}},        {"vigesimosegundo", {22, Gender::m}},
      {"vigesimosegunda", {22, Gender::f}}, {"vigesimoctavo", {28, Gender::m}},
      {"trigésimo", {30, Gender::m}},       {"trigésima", {30, Gender::f}},
      {"cuadragésimo", {40, Gender::m}},    {"quincuagésimo", {50, Gender::m}},
      {"sexagésimo", {60, Gender::m}},      {"septuagésimo", {70, Gender::m}},
      {"octogésimo", {80, Gender::m}},      {"nonagésimo", {90, Gender::m}},
      {"centésimo", {100, Gender::m}},      {"centésima", {100, Gender::f}},
  };
  return table;
}

// Holds first to ninth, plus "undécimo" and "undécima", and is used only inside multi-word
// compounds.
const Table& ORDINAL_UNITS() {
  static const Table table{
      {"primero", {1, Gender::m}},  {"primera", {1, Gender::f}},   {"primer", {1, Gender::r}},
      {"segundo", {2, Gender::m}},  {"segunda", {2, Gender::f}},   {"tercero", {3, Gender::m}},
      {"tercera", {3, Gender::f}},  {"tercer", {3, Gender::r}},    {"cuarto", {4, Gender::m}},
      {"cuarta", {4, Gender::f}},   {"quinto", {5, Gender::m}},    {"quinta", {5, Gender::f}},
      {"sexto", {6, Gender::m}},    {"sexta", {6, Gender::f}},     {"séptimo", {7, Gender::m}},
      {"séptima", {7, Gender::f}},  {"octavo", {8, Gender::m}},    {"octava", {8, Gender::f}},
      {"noveno", {9, Gender::m}},   {"novena", {9, Gender::f}},    {"undécimo", {11, Gender::m}},
      {"undécima", {11, Gender::f}},
  };
  return table;
}

// The text is returned unchanged when it is exactly one of these words.
constexpr std::string_view PASSTHROUGH[] = {
    "primero", "primera", "primer", "segundo", "segunda", "tercero", "tercera", "tercer", "cuarto", "cuarta",
    "quinto",  "quinta",  "sexto",  "sexta",   "séptimo", "séptima", "octavo", "octava", "noveno", "novena",
};

std::string_view suffix(Gender gender) {
  switch (gender) {
    case Gender::m: return ".\u00BA";
    case Gender::f: return ".\u00AA";
    case Gender::r: return ".\u1D49\u02B3";
  }
  // Reached only for a value outside the three enumerators.
  return "";
}

}  // namespace

// Adds the parenthesised prefix back in front of the written ordinal, with one space between.
std::string with_prefix(const std::optional<std::string>& prefix, std::string_view ordinal) {
  if (!prefix) return std::string(ordinal);
  return *prefix + " " + std::string(ordinal);
}

std::optional<std::string> parse(std::string_view text) {
  const std::string t = lowerTrimmed(text);
  std::string_view rest = t;
  std::optional<std::string> prefix;
  // The prefix runs up to the first ")". Without a closing parenthesis the text is parsed as it
  // is.
  if (rest.starts_with("(")) {
    if (const std::size_t close = rest.find(')'); close != std::string_view::npos) {
      prefix = std::string(rest.substr(0, close + 1));
      rest = unicode::trim(rest.substr(close + 1));
    }
  }
  // The unchanged return applies only without a prefix. So "(a) primero" fails, because "primero"
  // is not in ORDINALS and a single word cannot form a compound.
  if (!prefix) {
    for (std::string_view word : PASSTHROUGH) {
      if (rest == word) return t;
    }
  }
  // "vigésima" gives 20 with the feminine suffix.
  if (const auto it = ORDINALS().find(rest); it != ORDINALS().end()) {
    return with_prefix(prefix, int128::toDecimal(it->second.value) + std::string(suffix(it->second.gender)));
  }
  const std::vector<std::string_view> words = unicode::splitWhiteSpace(rest);
  if (words.size() < 2) return std::nullopt;
  Value sum = 0;
  Gender gender = Gender::m;
  // "vigésimo primero" adds 20 and 1 to give 21, and "trigésima segunda" gives 32 with the
  // feminine suffix. Any word missing from both tables makes the whole parse fail.
  for (std::string_view word : words) {
    auto it = ORDINALS().find(word);
    if (it == ORDINALS().end()) {
      // ORDINALS is searched before ORDINAL_UNITS. "undécimo" has the same value in both tables.
      it = ORDINAL_UNITS().find(word);
      if (it == ORDINAL_UNITS().end()) return std::nullopt;
    }
    sum += it->second.value;  // at most 100 a word: no text is long enough to overflow
    gender = it->second.gender;
  }
  if (sum < 1) return std::nullopt;
  return with_prefix(prefix, int128::toDecimal(sum) + std::string(suffix(gender)));
}

}  // namespace textnorm::itn::es::ordinal

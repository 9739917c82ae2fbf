/*
 * Spells Spanish numbers as words for the grammars. `belowThousand` spells one group of three
 * digits. `countWords` shortens a final "uno" before a noun. `spanishNumbers` uses both for each
 * three-digit group, giving thousands and millions their words. Ordinals up to one hundred and
 * single-digit words are kept apart.
 */
#include "textnorm/grammars/es/SpanishNumbers.h"

#include <array>

namespace textnorm::grammars::es {

namespace {

// Spanish writes every number up to 29 as one word, so they all sit in one table indexed by value;
// index 0 is empty and is never reached from `belowThousand`.
constexpr std::array<std::string_view, 30> kSmall{
    "",          "uno",          "dos",        "tres",        "cuatro",     "cinco",       "seis",      "siete",
    "ocho",      "nueve",        "diez",       "once",        "doce",       "trece",       "catorce",   "quince",
    "dieciséis", "diecisiete",   "dieciocho",  "diecinueve",  "veinte",     "veintiuno",   "veintidós", "veintitrés",
    "veinticuatro", "veinticinco", "veintiséis", "veintisiete", "veintiocho", "veintinueve"};
// Entries 0 to 2 are empty because anything below 30 is read from `kSmall`.
constexpr std::array<std::string_view, 10> kTens{"", "", "", "treinta", "cuarenta", "cincuenta",
                                                 "sesenta", "setenta", "ochenta", "noventa"};
constexpr std::array<std::string_view, 10> kHundreds{"",           "ciento",     "doscientos", "trescientos",
                                                     "cuatrocientos", "quinientos", "seiscientos", "setecientos",
                                                     "ochocientos", "novecientos"};

bool endsWith(const std::string& text, std::string_view end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

// `value` must be below 1000, or `kHundreds` is indexed out of range; 0 gives the empty string.
// For example, 245 gives "doscientos" + " " + "cuarenta" + " y cinco".
std::string belowThousand(std::uint64_t value) {
  // Only exactly 100 is "cien"; 101 goes through the table as "ciento uno".
  if (value == 100) return "cien";
  std::string words(kHundreds[value / 100]);
  const std::uint64_t rest = value % 100;
  if (rest == 0) return words;
  if (!words.empty()) words += " ";
  if (rest < 30) return words + std::string(kSmall[rest]);
  words += kTens[rest / 10];
  if (rest % 10 != 0) words += " y " + std::string(kSmall[rest % 10]);
  return words;
}

std::string countWords(std::string words, bool feminine) {
  // This is checked before the plain "uno" case, since "veintiuno" also ends in "uno" but shortens
  // to the accented "veintiún". For example, "treinta y uno" becomes "treinta y un" or "treinta y
  // una".
  if (endsWith(words, "veintiuno")) return words.substr(0, words.size() - 9) + (feminine ? "veintiuna" : "veintiún");
  if (endsWith(words, "uno")) return words.substr(0, words.size() - 3) + (feminine ? "una" : "un");
  return words;
}

NumberSystem spanishNumbers() {
  NumberSystem system;
  system.widths = {3, 3, 3};
  system.group = [](std::uint64_t value, std::size_t scale) -> std::string {
    if (scale == 0) return belowThousand(value);
    // One thousand is bare "mil"; other counts are shortened before it, so 21 gives "veintiún
    // mil". Every scale from 2 up says "millón"/"millones".
    if (scale == 1) return value == 1 ? "mil" : countWords(belowThousand(value), false) + " mil";
    return value == 1 ? "un millón" : countWords(belowThousand(value), false) + " millones";
  };
  system.after = [](std::size_t) { return std::string(" "); };
  return system;
}

// Expects 1 to 100: 11 and 12 have their own words, multiples of ten (100 included) come from the
// tens table, and 23 gives "vigésimo tercero".
std::string ordinalWord(std::uint64_t value) {
  static constexpr std::array<std::string_view, 10> kUnits{"",       "primero", "segundo", "tercero", "cuarto",
                                                           "quinto", "sexto",   "séptimo", "octavo",  "noveno"};
  static constexpr std::array<std::string_view, 11> kTensOrdinal{
      "",           "décimo",       "vigésimo", "trigésimo",  "cuadragésimo", "quincuagésimo",
      "sexagésimo", "septuagésimo", "octogésimo", "nonagésimo", "centésimo"};
  if (value == 11) return "undécimo";
  if (value == 12) return "duodécimo";
  if (value % 10 == 0) return std::string(kTensOrdinal[value / 10]);
  if (value < 10) return std::string(kUnits[value]);
  return std::string(kTensOrdinal[value / 10]) + " " + std::string(kUnits[value % 10]);
}

// Indexed by the digit's value, 0 to 9.
const std::vector<std::string>& digitWords() {
  static const std::vector<std::string> words{"cero", "uno", "dos", "tres", "cuatro",
                                              "cinco", "seis", "siete", "ocho", "nueve"};
  return words;
}

}  // namespace textnorm::grammars::es

/*
 * Converts spoken Spanish decimal numbers into written form. parse lowercases and trims the text,
 * takes off a leading "menos " as a minus sign, and passes the rest to unsigned_parse.
 * unsigned_parse tries these forms in order: an integer with a comma, an integer with a point, a
 * bare leading "punto", "number scale", and a multi-word amount before a scale word. Digits after
 * the separator come from parse_decimal_part, which reads word groups. Any scale word after them
 * is split off first by extract_scale_suffix and written back unchanged.
 */
#include "textnorm/src/itn/SpokenText.h"
#include "textnorm/src/itn/es/Taggers.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace textnorm::itn::es::decimal {

namespace {

using Table = std::unordered_map<std::string_view, std::int64_t>;

// The table is built once, on the first call. It holds only the multiples of ten from thirty to
// ninety. Twenty and the teens are read by try_parse_single instead.
const Table& TENS_MAP() {
  static const Table table{
      {"treinta", 30}, {"cuarenta", 40}, {"cincuenta", 50}, {"sesenta", 60},
      {"setenta", 70}, {"ochenta", 80},  {"noventa", 90},
  };
  return table;
}

std::optional<std::int64_t> tens(std::string_view word) {
  const auto it = TENS_MAP().find(word);
  if (it == TENS_MAP().end()) return std::nullopt;
  return it->second;
}

// Masculine and feminine forms give the same value, and both "cien" and "ciento" give 100. The
// lookup is a linear scan of a short array.
std::optional<int> hundreds(std::string_view word) {
  static constexpr std::pair<std::string_view, int> HUNDREDS[] = {
      {"cien", 100},          {"ciento", 100},        {"doscientos", 200},    {"doscientas", 200},
      {"trescientos", 300},   {"trescientas", 300},   {"cuatrocientos", 400}, {"cuatrocientas", 400},
      {"quinientos", 500},    {"quinientas", 500},    {"seiscientos", 600},   {"seiscientas", 600},
      {"setecientos", 700},   {"setecientas", 700},   {"ochocientos", 800},   {"ochocientas", 800},
      {"novecientos", 900},   {"novecientas", 900},
  };
  for (const auto& [spoken, value] : HUNDREDS) {
    if (word == spoken) return value;
  }
  return std::nullopt;
}

// Tried in this order: the "cuatrillón" forms before the "trillón" forms
// that end them.
constexpr std::string_view SCALES[] = {
    "millón", "millones", "millardo", "millardos", "billón", "billones",
    "cuatrillón", "cuatrillones", "trillón", "trillones",
};

// Matches whole words exactly, with no suffix or prefix test.
bool isScale(std::string_view word) {
  for (std::string_view scale : SCALES) {
    if (word == scale) return true;
  }
  return false;
}

// "cero" is handled here, before words_to_number runs, so the integer part of "cero coma cinco" is
// 0.
std::optional<Value> integerPart(std::string_view text) {
  if (text == "cero") return 0;
  return cardinal::words_to_number(text);
}

// Splits at the first occurrence of the separator. For example, "tres coma catorce millones" gives
// integer 3 and rest "catorce millones". The rest splits into "catorce" and "millones", the digits
// are "14", and the result is "3,14 millones".
std::optional<std::string> withSeparator(std::string_view t, std::string_view separator, std::string_view mark) {
  const std::size_t at = t.find(separator);
  if (at == std::string_view::npos) return std::nullopt;
  const std::optional<Value> integer = integerPart(unicode::trim(t.substr(0, at)));
  if (!integer) return std::nullopt;
  const auto [rest, scale] = extract_scale_suffix(t.substr(at + separator.size()));
  const std::optional<std::string> digits = parse_decimal_part(rest);
  if (!digits) return std::nullopt;
  std::string written = int128::toDecimal(*integer) + std::string(mark) + *digits;
  if (scale) written += " " + *scale;
  return written;
}

std::optional<std::string> unsigned_parse(std::string_view t) {
  // The comma is tried before the point. If the comma split fails to parse, the point split still
  // gets its turn.
  if (std::optional<std::string> comma = withSeparator(t, " coma ", ",")) return comma;
  if (std::optional<std::string> point = withSeparator(t, " punto ", ".")) return point;
  // "punto " is six bytes, so substr(6) drops it. "punto cinco" gives ".5", with no integer part.
  if (t.starts_with("punto ")) {
    if (const std::optional<std::string> digits = parse_decimal_part(unicode::trim(t.substr(6)))) return "." + *digits;
  }
  const std::vector<std::string_view> words = unicode::splitWhiteSpace(t);
  // The two-word form: "tres millones" gives "3 millones". It goes through integerPart, so "cero
  // millones" gives "0 millones".
  if (words.size() == 2 && isScale(words[1])) {
    if (const std::optional<Value> value = integerPart(words[0])) {
      return int128::toDecimal(*value) + " " + std::string(words[1]);
    }
  }
  // A multi-word amount before a scale word. Single words were handled above, so before must
  // contain a space. If words_to_number fails here, nullopt is returned at once and later scales
  // are not tried. "doscientos cincuenta millones" gives "250 millones".
  for (std::string_view scale : SCALES) {
    if (!t.ends_with(scale)) continue;
    const std::string_view before = trimmedBefore(t, scale);
    if (before.empty() || before.find(' ') == std::string_view::npos) continue;
    const std::optional<Value> value = cardinal::words_to_number(before);
    if (!value) return std::nullopt;
    return int128::toDecimal(*value) + " " + std::string(scale);
  }
  return std::nullopt;
}

}  // namespace

// Leaves out "cero", so "y cero" is never folded into a tens or hundreds group.
std::optional<int> try_parse_unit(std::string_view word) {
  if (word == "cero") return std::nullopt;
  return cardinal::word_to_digit(word);
}

// Digit words are tried first, then the table of 10 to 29, where both "veintiún" and "veintiuno"
// give 21.
std::optional<int> try_parse_single(std::string_view word) {
  static constexpr std::pair<std::string_view, int> SINGLES[] = {
      {"diez", 10},         {"once", 11},         {"doce", 12},         {"trece", 13},       {"catorce", 14},
      {"quince", 15},       {"dieciséis", 16},    {"diecisiete", 17},   {"dieciocho", 18},   {"diecinueve", 19},
      {"veinte", 20},       {"veintiún", 21},     {"veintiuno", 21},    {"veintidós", 22},   {"veintitrés", 23},
      {"veinticuatro", 24}, {"veinticinco", 25},  {"veintiséis", 26},   {"veintisiete", 27}, {"veintiocho", 28},
      {"veintinueve", 29},
  };
  if (const std::optional<int> digit = cardinal::word_to_digit(word)) return digit;
  for (const auto& [spoken, value] : SINGLES) {
    if (word == spoken) return value;
  }
  return std::nullopt;
}

// Every entry in SCALES is at least seven bytes in UTF-8, so a shorter text cannot end with one
// and is returned as it is. The suffix test has no word boundary, and the first matching entry in
// SCALES wins.
std::pair<std::string, std::optional<std::string>> extract_scale_suffix(std::string_view text) {
  const std::string_view t = unicode::trim(text);
  if (t.size() < 7) return {std::string(t), std::nullopt};
  for (std::string_view scale : SCALES) {
    if (t.ends_with(scale)) return {std::string(trimmedBefore(t, scale)), std::string(scale)};
  }
  return {std::string(t), std::nullopt};
}

// Each word group is appended as its own decimal digits, with no padding. "catorce quince" gives
// "1415" and "cinco" gives "5". Empty text, or any word that fits no group, makes the whole call
// fail.
std::optional<std::string> parse_decimal_part(std::string_view text) {
  const std::vector<std::string_view> words = unicode::splitWhiteSpace(text);
  if (words.empty()) return std::nullopt;
  // Reads a "y" plus unit pair starting at word i. The caller then moves ahead by two words.
  const auto unitAfterY = [&](std::size_t i) -> std::optional<int> {
    if (i + 1 >= words.size() || words[i] != "y") return std::nullopt;
    return try_parse_unit(words[i + 1]);
  };
  std::string digits;
  for (std::size_t i = 0; i < words.size();) {
    // A hundreds group can take a tens word with an optional "y unit", a single, or a bare "y
    // unit". "ciento treinta y dos" gives 100+30+2, written "132". "ciento cinco" and "ciento y
    // cinco" both give "105".
    if (const std::optional<int> h = hundreds(words[i])) {
      std::int64_t total = *h;
      ++i;
      if (i < words.size()) {
        if (const std::optional<std::int64_t> t = tens(words[i])) {
          total += *t;
          ++i;
          if (const std::optional<int> unit = unitAfterY(i)) {
            total += *unit;
            i += 2;
          }
        } else if (const std::optional<int> single = try_parse_single(words[i]); single && *single > 0) {
          total += *single;
          ++i;
        } else if (const std::optional<int> unit = unitAfterY(i)) {
          total += *unit;
          i += 2;
        }
      }
      digits += std::to_string(total);
    } else if (const std::optional<std::int64_t> t = tens(words[i])) {
      std::int64_t total = *t;
      ++i;
      if (const std::optional<int> unit = unitAfterY(i)) {
        total += *unit;
        i += 2;
      }
      digits += std::to_string(total);
    } else if (const std::optional<int> single = try_parse_single(words[i])) {
      digits += std::to_string(*single);
      ++i;
    } else {
      return std::nullopt;
    }
  }
  return digits;
}

std::optional<std::string> parse(std::string_view text) {
  const std::string lower = lowerTrimmed(text);
  std::string_view t = lower;
  std::string sign;
  // "menos " is six bytes. The sign is added only if the rest parses.
  if (t.size() >= 6 && t.starts_with("menos ")) {
    t.remove_prefix(6);
    sign = "-";
  }
  const std::optional<std::string> written = unsigned_parse(t);
  if (!written) return std::nullopt;
  return sign + *written;
}

}  // namespace textnorm::itn::es::decimal

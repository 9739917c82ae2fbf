/*
 * Writes Spanish spoken dates. parse tries four shapes in a fixed order and returns the first that
 * matches: "siglo" with a Roman-numeral century, a year "antes de cristo" written with "a. c.", a
 * full "day de month de year", and "day de month" with an optional "el" or weekday in front. Days
 * come through parse_day, which reads "un", "primer" and "primero" as 1 and sends everything else
 * to the cardinal reader.
 */
#include "textnorm/src/itn/SpokenText.h"
#include "textnorm/src/itn/es/Taggers.h"
#include "textnorm/src/unicode/WhiteSpace.h"

namespace textnorm::itn::es::date {

namespace {

constexpr std::string_view MONTHS[] = {
    "enero", "febrero", "marzo", "abril", "mayo", "junio", "julio", "agosto", "septiembre", "octubre",
    "noviembre", "diciembre",
};

constexpr std::string_view WEEKDAYS[] = {"lunes", "martes", "miércoles", "jueves", "viernes", "sábado", "domingo"};

constexpr std::pair<int, std::string_view> ROMAN[] = {
    {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
    {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"},
};

// Greedy, from the largest value down, in lowercase: 1994 takes m, cm, xc and iv to give
// "mcmxciv". Values from 4000 up would repeat "m", so the caller caps the century at 3999.
std::string roman(Value value) {
  std::string out;
  for (const auto& [v, letters] : ROMAN) {
    while (value >= v) {
      out += letters;
      value -= v;
    }
  }
  return out;
}

// A day of the month: no month has a day 0 or a day above 31.
std::optional<Value> day(std::string_view text) {
  const std::optional<Value> value = parse_day(text);
  if (!value || *value < 1 || *value > 31) return std::nullopt;
  return value;
}

// The first month whose " de month de " pattern appears decides the result. If its day or year
// fails, no other month is tried.
std::optional<std::string> fullDate(std::string_view t) {
  for (std::string_view month : MONTHS) {
    const std::string pattern = " de " + std::string(month) + " de ";
    const std::size_t at = t.find(pattern);
    if (at == std::string_view::npos) continue;
    const std::optional<Value> d = day(t.substr(0, at));
    const std::optional<Value> year = cardinal::words_to_number(t.substr(at + pattern.size()));
    if (!d || !year) return std::nullopt;
    return int128::toDecimal(*d) + " de " + std::string(month) + " de " + int128::toDecimal(*year);
  }
  return std::nullopt;
}

std::optional<std::string> dayAndMonth(std::string_view t) {
  for (std::string_view month : MONTHS) {
    const std::string pattern = " de " + std::string(month);
    if (!t.ends_with(pattern)) continue;
    // Only "el " or a leading weekday name is taken as a prefix. It comes back lowercase, in front
    // of the written day.
    std::string_view b = trimmedBefore(t, pattern);
    std::string_view prefix;
    if (b.starts_with("el ")) {
      prefix = "el";
      b = unicode::trim(b.substr(3));
    } else {
      for (std::string_view weekday : WEEKDAYS) {
        if (b.starts_with(weekday)) {
          prefix = weekday;
          b = unicode::trim(b.substr(weekday.size()));
          break;
        }
      }
    }
    const std::optional<Value> d = day(b);
    if (!d) return std::nullopt;
    const std::string written = int128::toDecimal(*d) + " de " + std::string(month);
    if (prefix.empty()) return written;
    return std::string(prefix) + " " + written;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Value> parse_day(std::string_view text) {
  const std::string_view t = unicode::trim(text);
  // Ordinal and article forms of one are only accepted as a day; elsewhere words_to_number would
  // reject them.
  if (t == "un" || t == "uno" || t == "una" || t == "primer" || t == "primero") return 1;
  return cardinal::words_to_number(t);
}

std::optional<std::string> parse(std::string_view text) {
  const std::string lower = lowerTrimmed(text);
  const std::string_view t = lower;
  if (t.size() >= 6 && t.starts_with("siglo ")) {
    const std::optional<Value> century = cardinal::words_to_number(t.substr(6));
    if (century && *century >= 1 && *century <= 3999) return "siglo " + roman(*century);
  }
  // A year before Christ, such as "cien antes de cristo", becomes "100 a. c.".
  if (t.size() > 15 && t.ends_with(" antes de cristo")) {
    if (const std::optional<Value> year = cardinal::words_to_number(trimmedBefore(t, " antes de cristo"))) {
      return int128::toDecimal(*year) + " a. c.";
    }
  }
  if (std::optional<std::string> answer = fullDate(t)) return answer;
  return dayAndMonth(t);
}

}  // namespace textnorm::itn::es::date

/*
 * Reads spoken French dates and writes the day in digits before the month name, e.g. "douze mars
 * deux mille" becomes "12 mars 2000". parse lowercases and trims the text, then tries
 * dayMonthYear: the words before the month are the day and any words after it are the year. If
 * that gives nothing, parse accepts a month said once at the very end, with the day before it.
 */
#include "textnorm/src/itn/SpokenText.h"
#include "textnorm/src/itn/fr/Taggers.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <array>

namespace textnorm::itn::fr::date {

namespace {

constexpr std::array<std::string_view, 12> kMonths{
    "janvier", "février", "mars", "avril", "mai", "juin", "juillet", "août", "septembre", "octobre", "novembre",
    "décembre",
};

// No day outside 1 to 31 is written.
std::optional<std::string> day(std::string_view text) {
  // The first of the month is written as 1 with the superscript letters e and r, not as a plain
  // number.
  if (text == "premier" || text == "première") return "1\u1D49\u02B3";
  const std::optional<Value> value = cardinal::words_to_number(text);
  // For example "quarante" gives 40 and is rejected, as is zero.
  if (!value || *value < 1 || *value > 31) return std::nullopt;
  return int128::toDecimal(*value);
}

std::optional<std::string> dayMonthYear(std::string_view t) {
  for (std::string_view month : kMonths) {
    // find matches anywhere in the text, so the first month in table order that occurs is the one
    // used.
    const std::size_t at = t.find(month);
    if (at == std::string_view::npos) continue;
    const std::optional<std::string> d = day(unicode::trim(t.substr(0, at)));
    // A bad day ends the whole search; later months are not tried.
    if (!d) return std::nullopt;
    const std::string_view yearWords = unicode::trim(t.substr(at + month.size()));
    if (yearWords.empty()) return *d + " " + std::string(month);
    const std::optional<Value> year = cardinal::words_to_number(yearWords);
    if (!year) return std::nullopt;
    return *d + " " + std::string(month) + " " + int128::toDecimal(*year);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> parse(std::string_view text) {
  const std::string t = lowerTrimmed(text);
  if (std::optional<std::string> answer = dayMonthYear(t)) return answer;
  // A month said once, last: the words before it are the day.
  for (std::string_view month : kMonths) {
    const std::size_t at = t.find(month);
    // Skips a month that is absent or said more than once.
    if (at == std::string::npos || t.find(month, at + 1) != std::string::npos) continue;
    if (!unicode::trim(std::string_view(t).substr(at + month.size())).empty()) continue;
    const std::optional<std::string> d = day(unicode::trim(std::string_view(t).substr(0, at)));
    if (!d) return std::nullopt;
    return *d + " " + std::string(month);
  }
  return std::nullopt;
}

}  // namespace textnorm::itn::fr::date

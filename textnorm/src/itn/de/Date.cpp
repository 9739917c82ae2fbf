/*
 * Reads a German date said in words. parse lower-cases the text and tries, in this order, a day
 * and month with a year, a day and month, a month with a year, a decade, and a bare year. A day is
 * an ordinal ending cut off and the stem read as a cardinal. A year is a whole cardinal of four
 * digits, or a century and a remainder said apart, both read through cardinal::words_to_number.
 */
#include "textnorm/src/itn/SpokenText.h"
#include "textnorm/src/itn/de/Taggers.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <vector>

namespace textnorm::itn::de::date {

namespace {

struct Month {
  std::string_view spoken;
  std::string_view written;
};

constexpr Month MONTHS[] = {
    {"januar", "Jan."}, {"februar", "Feb."},   {"märz", "Mär."},    {"april", "Apr."},
    {"mai", "Mai"},     {"juni", "Jun."},      {"juli", "Jul."},    {"august", "Aug."},
    {"september", "Sep."}, {"oktober", "Okt."}, {"november", "Nov."}, {"dezember", "Dez."},
};

constexpr std::string_view DECADES[] = {
    "achtziger", "siebziger", "sechziger", "fünfziger", "vierziger", "dreißiger", "zwanziger", "neunziger",
};

// The first ending that ends the word is cut, so each "st" form is tried before its "t" form:
// "zwanzigsten" loses "sten" and "vierten" loses "ten".
constexpr std::string_view DAY_ENDINGS[] = {"ster", "sten", "stem", "stes", "ste", "ter",
                                            "ten",  "tem",  "tes",  "te"};

// Stems left when the ending takes letters of the number itself: "ersten" leaves "er", "dritten"
// leaves "drit", "achten" leaves "ach", "sechsten" leaves "sech". Each is put back as the cardinal
// word.
constexpr std::pair<std::string_view, std::string_view> DAY_STEMS[] = {
    {"er", "eins"}, {"ers", "eins"}, {"drit", "drei"}, {"ach", "acht"}, {"sieb", "sieben"}, {"sech", "sechs"},
};

// A day of the month, or nothing for a value no month has.
std::optional<Value> day(std::string_view words) {
  const std::optional<Value> value = parse_ordinal_day(words);
  if (!value || *value < 1 || *value > 31) return std::nullopt;
  return value;
}

// The first month in table order found anywhere in the text decides. A missing or bad day, or no
// words after the month, gives nothing here and leaves the other forms to parse.
// "vierundzwanzigster dezember neunzehnhundertneunzig" gives "24. Dez. 1990".
std::optional<std::string> monthInside(std::string_view text) {
  for (const Month& month : MONTHS) {
    const std::size_t at = text.find(month.spoken);
    if (at == std::string_view::npos) continue;
    const std::optional<Value> d = day(unicode::trim(text.substr(0, at)));
    const std::string_view after = unicode::trim(text.substr(at + month.spoken.size()));
    if (!d || after.empty()) return std::nullopt;
    const std::optional<Value> year = parse_year(after);
    if (!year) return std::nullopt;
    return int128::toDecimal(*d) + ". " + std::string(month.written) + " " + int128::toDecimal(*year);
  }
  return std::nullopt;
}

std::optional<std::string> monthAtEnd(std::string_view text) {
  for (const Month& month : MONTHS) {
    if (!text.ends_with(month.spoken)) continue;
    const std::optional<Value> d = day(trimmedBefore(text, month.spoken));
    if (!d) return std::nullopt;
    return int128::toDecimal(*d) + ". " + std::string(month.written);
  }
  return std::nullopt;
}

std::optional<std::string> monthAtStart(std::string_view text) {
  for (const Month& month : MONTHS) {
    if (!text.starts_with(month.spoken)) continue;
    const std::string_view rest = unicode::trim(text.substr(month.spoken.size()));
    // A month said alone gives nothing here. A month glued to the word after it
    // ("märzzweitausend") is not read as month and year, while "märz zweitausend" gives "Mär.
    // 2000".
    if (rest.empty()) continue;
    if (text.find(' ') == std::string_view::npos) return std::nullopt;
    const std::optional<Value> year = parse_year(rest);
    if (!year) return std::nullopt;
    return std::string(month.written) + " " + int128::toDecimal(*year);
  }
  return std::nullopt;
}

}  // namespace

std::optional<Value> parse_year(std::string_view text) {
  // A whole count of 1000 to 9999 is the year: "neunzehnhundertneunzig" gives 1990.
  if (const std::optional<Value> value = cardinal::words_to_number(text); value && *value >= 1000 && *value <= 9999) {
    return value;
  }
  std::vector<std::string_view> parts = unicode::splitWhiteSpace(text);
  // parts are views into decomposed, so it is declared outside the if to outlive them.
  std::string decomposed;
  if (parts.size() == 1) {
    decomposed = cardinal::decompose_compound(parts[0]);
    parts = unicode::splitWhiteSpace(decomposed);
  }
  // Otherwise a century of 10 to 99 and a remainder below 100, said apart. "neunzehnneunzig" sums
  // to 109 above, but split as 19 and 90 it gives 1990. "zwanzig eins" gives 2001. A remainder of
  // "null" reads as nothing.
  if (parts.size() != 2) return std::nullopt;
  const std::optional<Value> century = cardinal::words_to_number(parts[0]);
  const std::optional<Value> rest = cardinal::words_to_number(parts[1]);
  if (!century || *century < 10 || *century > 99 || !rest || *rest >= 100) return std::nullopt;
  return *century * 100 + *rest;
}

std::optional<Value> parse_ordinal_day(std::string_view word) {
  for (std::string_view ending : DAY_ENDINGS) {
    if (!word.ends_with(ending)) continue;
    std::string_view stem = word.substr(0, word.size() - ending.size());
    if (stem.empty()) return std::nullopt;
    for (const auto& [from, to] : DAY_STEMS) {
      if (stem == from) {
        stem = to;
        break;
      }
    }
    return cardinal::words_to_number(stem);
  }
  return std::nullopt;
}

std::optional<std::string> parse(std::string_view text) {
  const std::string lower = lowerTrimmed(text);
  if (std::optional<std::string> answer = monthInside(lower)) return answer;
  if (std::optional<std::string> answer = monthAtEnd(lower)) return answer;
  if (std::optional<std::string> answer = monthAtStart(lower)) return answer;
  // Texts shorter than the 9-byte shortest decade word skip this step. The first decade that ends
  // the text decides. If the number before it does not read, the answer is nothing and no year is
  // tried. "neunzehnhundertachtziger" gives "1900 achtziger".
  if (lower.size() > 8) {
    for (std::string_view decade : DECADES) {
      if (!lower.ends_with(decade)) continue;
      const std::string_view before = trimmedBefore(lower, decade);
      const std::optional<Value> value = before.empty() ? std::nullopt : cardinal::words_to_number(before);
      if (!value) return std::nullopt;
      return int128::toDecimal(*value) + " " + std::string(decade);
    }
  }
  const std::optional<Value> year = parse_year(lower);
  if (!year) return std::nullopt;
  return int128::toDecimal(*year);
}

}  // namespace textnorm::itn::de::date

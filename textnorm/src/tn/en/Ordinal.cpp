/*
 * Reads a written ordinal, digits with an "st", "nd", "rd" or "th" suffix ("21st", "1,000th"), as
 * English words; a suffix that does not fit the number is kept and read after it.
 */
#include "textnorm/src/text/TextEdits.h"
#include "textnorm/src/tn/en/NumberWords.h"
#include "textnorm/src/tn/en/Taggers.h"
#include "textnorm/src/unicode/WhiteSpace.h"

namespace textnorm::tn::en::ordinal {

namespace {

std::string_view correctSuffix(std::int64_t v) {
  const std::int64_t lastTwo = v % 100;
  const std::int64_t last = v % 10;
  if (lastTwo >= 11 && lastTwo <= 13) return "th";
  if (last == 1) return "st";
  if (last == 2) return "nd";
  if (last == 3) return "rd";
  return "th";
}

}  // namespace

std::optional<std::string> parse(std::string_view text) {
  const std::string_view t = unicode::trim(text);
  if (t.size() < 2) return std::nullopt;
  // A text in capitals writes the suffix so too: "42ND", "13TH".
  const std::string written(t.substr(t.size() - 2));
  // Holds for a suffix without small letters, so "ND" is lowered, while a mixed "Nd" stays as
  // written and is rejected.
  const std::string suffix = written == edit::asciiUpper(edit::asciiLower(written)) ? edit::asciiLower(written) : written;
  if (suffix != "st" && suffix != "nd" && suffix != "rd" && suffix != "th") return std::nullopt;
  std::string digits;
  for (char c : t.substr(0, t.size() - 2)) {
    if (c != ',') digits += c;
  }
  // Checked first because parse_integer would accept a leading sign.
  if (!is_ascii_digits(digits)) return std::nullopt;
  const std::optional<std::int64_t> v = parse_integer(digits);
  if (!v) return std::nullopt;
  if (suffix == correctSuffix(*v)) return number_to_ordinal_words(*v);
  // "22th" reads "twenty two th"; from 100 up the digits are spelled, so "123th" reads "one two
  // three th".
  std::string number = *v < 100 ? number_to_words(*v) : spell_digits(digits);
  return number + " " + std::string(suffix);
}

}  // namespace textnorm::tn::en::ordinal

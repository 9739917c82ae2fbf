/*
 * Reads decimal numbers aloud in English. parse trims the text and first tries a run of integers
 * joined by two or more dots, such as a version number. Otherwise it splits off a trailing scale
 * word or single capital letter and reads the rest as sign, whole part, "point" and the fraction's
 * digits. A plain integer is read only when a scale suffix follows it, so "7" alone yields nothing
 * while "7 million" is read. The suffix is appended exactly as written.
 */
#include "textnorm/src/text/TextEdits.h"
#include "textnorm/src/tn/en/NumberWords.h"
#include "textnorm/src/tn/en/Taggers.h"
#include "textnorm/src/unicode/WhiteSpace.h"

namespace textnorm::tn::en::decimal {

namespace {

// Both fields are views into the caller's text, so they are valid only while that text is.
struct Split {
  std::string_view number;
  std::string_view suffix;
};

// Keeps leading whitespace and drops trailing whitespace: the end is found from the trimmed view's
// offset plus its size, so "2.5 " becomes "2.5". Text that is all whitespace gives an empty view.
std::string_view trimEnd(std::string_view text) {
  const std::string_view trimmed = unicode::trim(text);
  if (trimmed.empty()) return {};
  return text.substr(0, static_cast<std::size_t>(trimmed.data() - text.data()) + trimmed.size());
}

// The scale word or capital letter at the end of `t`, when something stands
// before it.
std::optional<Split> findSuffix(std::string_view t) {
  // The suffix must match case-sensitively, and something other than whitespace must stand before
  // it. No space is needed, so "3million" splits into "3" and "million".
  auto counted = [&](std::string_view word) -> std::optional<Split> {
    if (!t.ends_with(word)) return std::nullopt;
    const std::string_view number = trimEnd(t.substr(0, t.size() - word.size()));
    if (number.empty()) return std::nullopt;
    return Split{number, t.substr(t.size() - word.size())};
  };
  // Each length guard skips words that cannot fit: 7 letters for billion and million, 8 for
  // trillion and thousand, 11 for quadrillion and quintillion.
  if (t.size() >= 7) {
    if (auto split = counted("billion")) return split;
    if (auto split = counted("million")) return split;
    if (t.size() != 7) {
      if (auto split = counted("trillion")) return split;
      if (t.size() >= 11) {
        if (auto split = counted("quadrillion")) return split;
        if (auto split = counted("quintillion")) return split;
      }
      if (auto split = counted("thousand")) return split;
    }
  }
  // A single letter is taken only after a space: "2.5 K" splits into "2.5" and "K", while "2.5K"
  // does not split.
  if (t.size() >= 2 && t[t.size() - 2] == ' ') {
    const char last = t.back();
    if (last == 'K' || last == 'M' || last == 'B' || last == 'G' || last == 'T') return counted(t.substr(t.size() - 1));
  }
  return std::nullopt;
}

// Empty text passes, which lets an empty whole part (".5") through to the "point" reading below.
bool allDigits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Without a point, the part is read only when `scaled` is set, with an optional leading minus.
std::optional<std::string> number(std::string_view part, bool scaled) {
  const std::size_t point = part.find('.');
  if (point == std::string_view::npos) {
    if (!scaled) return std::nullopt;
    const bool negative = part.starts_with('-');
    const std::string_view digits = negative ? part.substr(1) : part;
    if (!is_ascii_digits(digits)) return std::nullopt;
    const std::optional<std::int64_t> value = parse_integer(digits);
    if (!value) return std::nullopt;
    return std::string(negative ? "minus " : "") + number_to_words(*value);
  }
  std::string_view written = part.substr(0, point);
  const std::string_view fraction = part.substr(point + 1);
  const bool negative = written.starts_with('-');
  if (negative) written.remove_prefix(1);
  // Thousands commas are dropped before the digit check. If the grouping is rejected, the whole
  // reading fails.
  const std::optional<std::string> whole = without_thousands_commas(written);
  if (!whole || !allDigits(*whole) || !is_ascii_digits(fraction)) return std::nullopt;
  const std::string sign = negative ? "minus " : "";
  // ".5" is read with no whole-number word, as the sign, then "point", then the spelled fraction
  // digits.
  if (whole->empty()) return sign + "point " + spell_digits(fraction);
  const std::optional<std::int64_t> value = parse_integer(*whole);
  // parse_integer can fail, for example on an out-of-range value, and that discards the reading.
  if (!value) return std::nullopt;
  return sign + number_to_words(*value) + " point " + spell_digits(fraction);
}

// Numbers joined by several points ("3.2.1", a version) are each read whole,
// as the cardinal reading says them, joined by "point": "three point two
// point one", "10.15.7" "ten point fifteen point seven". No mark is left
// between number words.
std::optional<std::string> dottedNumbers(std::string_view t) {
  const std::size_t first = t.find('.');
  // Needs at least two dots, so an ordinary "3.14" is left to number().
  if (first == std::string_view::npos || t.find('.', first + 1) == std::string_view::npos) return std::nullopt;
  std::string out;
  for (std::size_t start = 0;;) {
    const std::size_t end = t.find('.', start);
    const std::string_view group = t.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    const std::optional<std::string> words = is_ascii_digits(group) ? cardinal::parse(group) : std::nullopt;
    // A group that is not digits, or that cardinal::parse rejects, makes this reading fail; parse
    // then goes on to the suffix reading.
    if (!words) return std::nullopt;
    out += out.empty() ? *words : " point " + *words;
    if (end == std::string_view::npos) return out;
    start = end + 1;
  }
}

}  // namespace

std::optional<std::string> parse(std::string_view text) {
  const std::string_view t = unicode::trim(text);
  if (t.empty()) return std::nullopt;
  if (std::optional<std::string> dotted = dottedNumbers(t)) return dotted;
  const std::optional<Split> split = findSuffix(t);
  // The split flag tells number() whether a bare integer is allowed. "-2.5 million" reaches it as
  // "-2.5".
  const std::optional<std::string> words = number(split ? split->number : t, split.has_value());
  if (!words) return std::nullopt;
  // The suffix is kept as written, so "3 K" ends in "K".
  return split ? *words + " " + std::string(split->suffix) : *words;
}

}  // namespace textnorm::tn::en::decimal

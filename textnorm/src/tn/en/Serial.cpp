/*
 * Reads a code of letters, digits, listed symbols and hyphens or slashes aloud ("B-52", "#1",
 * "100/m"). parse checks every character of the trimmed text, needs at least one digit, and takes
 * out several shapes before reading. It then cuts the text at each hyphen or slash, reads each
 * piece with render_segment and copies the delimiter back between the readings. render_segment
 * reads letter runs as written, digit runs as a number or digit by digit, and symbols as their
 * words.
 */
#include "textnorm/src/tn/en/NumberWords.h"
#include "textnorm/src/tn/en/Taggers.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <array>

namespace textnorm::tn::en::serial {

namespace {

struct Symbol {
  std::string_view mark;
  std::string_view word;
};

// symbolAt scans these in order and takes the first mark the text starts with; the currency marks
// are several UTF-8 bytes, compared byte for byte.
constexpr std::array<Symbol, 12> kSymbols{{{"#", "hash"},
                                           {"$", "dollar"},
                                           {"%", "percent"},
                                           {"&", "and"},
                                           {"*", "asterisk"},
                                           {"+", "plus"},
                                           {"=", "equals"},
                                           {"@", "at"},
                                           {"\u00A3", "pound"},
                                           {"\u00A5", "yen"},
                                           {"\u20A9", "won"},
                                           {"\u20AC", "euro"}}};

// ASCII only, so any other byte passes only as part of a listed mark.
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDelimiter(char c) { return c == '-' || c == '/'; }

// The symbol that `text` starts with, if any.
const Symbol* symbolAt(std::string_view text) {
  for (const Symbol& symbol : kSymbols) {
    if (text.starts_with(symbol.mark)) return &symbol;
  }
  return nullptr;
}

// "#" before a digit: "#1" is "number one".
bool isNumberSign(std::string_view text) { return text.size() > 1 && text[0] == '#' && isDigit(text[1]); }

void appendToken(std::string& out, std::string_view token) {
  // No space after a hyphen or slash, since parse copies the delimiter itself: "A-12" becomes
  // "A-twelve".
  if (!out.empty() && out.back() != '-' && out.back() != '/') out += ' ';
  out += token;
}

}  // namespace

bool render_segment(std::string_view segment, std::string& out) {
  bool letters = false;
  // Checked over the whole segment first, so one letter anywhere changes how every digit run in it
  // is read.
  for (char c : segment) letters = letters || isLetter(c);
  std::size_t i = 0;
  while (i < segment.size()) {
    const char c = segment[i];
    std::size_t end = i;
    if (isLetter(c)) {
      while (end < segment.size() && isLetter(segment[end])) ++end;
      appendToken(out, segment.substr(i, end - i));
    } else if (isDigit(c)) {
      while (end < segment.size() && isDigit(segment[end])) ++end;
      const std::string_view run = segment.substr(i, end - i);
      bool roundAfterFirst = true;
      for (char d : run.substr(1)) roundAfterFirst = roundAfterFirst && d == '0';
      bool asNumber = false;
      // With no letters, up to four digits not led by 0 are one number ("2048"). With letters,
      // only one or two digits or a digit and zeros are ("B52", "A300"). So "B123" and "0815" are
      // read digit by digit.
      if (!letters) {
        asNumber = run.size() <= 4 && run.front() != '0';
      } else {
        asNumber = run.front() != '0' && (run.size() <= 2 || roundAfterFirst);
      }
      if (asNumber) {
        const std::optional<std::int64_t> value = parse_integer(run);
        // A run parse_integer cannot read fails the whole segment.
        if (!value) return false;
        appendToken(out, number_to_words(*value));
      } else {
        appendToken(out, spell_digits(run));
      }
    } else if (const Symbol* symbol = symbolAt(segment.substr(i))) {
      end = i + symbol->mark.size();
      appendToken(out, isNumberSign(segment.substr(i)) ? std::string_view("number") : symbol->word);
    } else {
      // Any other character fails the segment, and parse then answers nothing.
      return false;
    }
    i = end;
  }
  return true;
}

std::optional<std::string> parse(std::string_view text) {
  const std::string_view t = unicode::trim(text);
  if (t.empty()) return std::nullopt;
  bool digit = false;
  for (std::size_t i = 0; i < t.size();) {
    const char c = t[i];
    if (isLetter(c) || isDigit(c) || isDelimiter(c)) {
      digit = digit || isDigit(c);
      ++i;
    } else if (const Symbol* symbol = symbolAt(t.substr(i))) {
      i += symbol->mark.size();
    } else {
      return std::nullopt;
    }
  }
  if (!digit) return std::nullopt;
  // Short capital codes ending in 0, 1 or 2 ("A1", "XY2") read better as
  // written.
  if (t.size() > 1) {
    bool capitals = true;
    // Every character but the last must be A to Z: "XY2" is refused, "XY3" and "12" go on.
    for (char c : t.substr(0, t.size() - 1)) capitals = capitals && c >= 'A' && c <= 'Z';
    if (capitals && (t.back() == '0' || t.back() == '1' || t.back() == '2')) return std::nullopt;
  }
  const std::size_t slash = t.find('/');
  // Digits, a slash and one letter make a rate: "100/m" gives the words for 100, then "per M",
  // with the letter capitalised.
  if (slash != std::string_view::npos && slash > 0 && t.size() == slash + 2 && isLetter(t.back())) {
    const std::string_view digits = t.substr(0, slash);
    if (is_ascii_digits(digits)) {
      const std::optional<std::int64_t> value = parse_integer(digits);
      if (!value) return std::nullopt;
      const char letter = t.back() >= 'a' ? static_cast<char>(t.back() - 'a' + 'A') : t.back();
      return number_to_words(*value) + " per " + std::string(1, letter);
    }
  }
  // The answer keeps each slash as written, so one next to a digit would
  // stand glued to number words ("OS/two", "PDP-eleven/twenty four"): such a
  // code is left as written.
  for (std::size_t i = t.find('/'); i != std::string_view::npos; i = t.find('/', i + 1)) {
    if ((i > 0 && isDigit(t[i - 1])) || (i + 1 < t.size() && isDigit(t[i + 1]))) return std::nullopt;
  }
  std::string out;
  std::size_t start = 0;
  // Running to t.size() renders the last segment too; an empty segment between two delimiters
  // appends nothing and succeeds.
  for (std::size_t i = 0; i <= t.size(); ++i) {
    if (i < t.size() && !isDelimiter(t[i])) continue;
    if (!render_segment(t.substr(start, i - start), out)) return std::nullopt;
    if (i < t.size()) out += t[i];
    start = i + 1;
  }
  if (out == t) return std::nullopt;
  return out;
}

}  // namespace textnorm::tn::en::serial

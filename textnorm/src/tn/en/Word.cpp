/*
 * Speaks single tokens that mix letters, digits and symbols, such as "R&D", "#1" or "abc123".
 * parse walks the token in runs: letters are kept, digit runs are spelled digit by digit, and "#"
 * before digits becomes "number" plus the count. Any other character must be one of kSymbols. The
 * pieces are joined with spaces, and the result is kept only if a symbol was read or digits
 * appeared beside lower-case letters.
 */
#include "textnorm/src/tn/en/NumberWords.h"
#include "textnorm/src/tn/en/Taggers.h"
#include "textnorm/src/unicode/Utf8.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <array>

namespace textnorm::tn::en::word {

namespace {

struct Symbol {
  std::string_view mark;
  std::string_view word;
};

// Each mark is one code point and all of them differ, so at most one matches at a given position.
constexpr std::array<Symbol, 23> kSymbols{{{"#", "hash"},
                                           {"$", "dollar"},
                                           {"%", "percent"},
                                           {"&", "and"},
                                           {"*", "asterisk"},
                                           {"+", "plus"},
                                           {"/", "slash"},
                                           {"=", "equal sign"},
                                           {"@", "at"},
                                           {"^", "circumflex"},
                                           {"_", "underscore"},
                                           {"|", "vertical bar"},
                                           {"~", "tilde"},
                                           {"\u00A3", "pound"},
                                           {"\u00A5", "yen"},
                                           {"\u00A7", "section"},
                                           {"\u00A9", "copyright"},
                                           {"\u00AE", "registered trademark"},
                                           {"\u00B0", "degree"},
                                           {"\u00BA", "degree"},
                                           {"\u20A9", "won"},
                                           {"\u20AC", "euro"},
                                           {"\u2122", "trademark"}}};

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Compares with "and/or" after folding ASCII capitals, so "AND/OR" is excluded as well.
bool isAndOr(std::string_view t) {
  constexpr std::string_view kAndOr = "and/or";
  if (t.size() != kAndOr.size()) return false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    char c = t[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kAndOr[i]) return false;
  }
  return true;
}

// Decodes to code points so that white space inside the token is found, not just at its ends.
bool hasWhiteSpace(std::string_view t) {
  for (char32_t c : unicode::toCodePoints(t)) {
    if (unicode::isWhiteSpace(c)) return true;
  }
  return false;
}

}  // namespace

std::optional<std::string> parse(std::string_view text) {
  const std::string_view t = unicode::trim(text);
  if (t.empty() || hasWhiteSpace(t) || isAndOr(t)) return std::nullopt;
  std::string out;
  bool symbol = false;
  bool digits = false;
  bool small = false;
  std::size_t i = 0;
  while (i < t.size()) {
    std::size_t end = i;
    std::string token;
    // Letter runs pass through unchanged; small records any lower-case letter for the final test.
    if (isLetter(t[i])) {
      while (end < t.size() && isLetter(t[end])) {
        small = small || (t[end] >= 'a' && t[end] <= 'z');
        ++end;
      }
      token = t.substr(i, end - i);
    } else if (isDigit(t[i])) {
      while (end < t.size() && isDigit(t[end])) ++end;
      token = spell_digits(t.substr(i, end - i));
      digits = true;
    } else if (t[i] == '#' && i + 1 < t.size() && isDigit(t[i + 1])) {
      // "#1" is "number one": the count after the sign as a number.
      end = i + 1;
      while (end < t.size() && isDigit(t[end])) ++end;
      const std::string_view count = t.substr(i + 1, end - i - 1);
      // A count of up to four digits with no leading zero is read as a number, so "#12" gives
      // "number" and the words for 12, while "#0123" and "#12345" are spelled digit by digit.
      const std::optional<std::int64_t> value =
          count.size() <= 4 && count.front() != '0' ? parse_integer(count) : std::nullopt;
      token = "number " + (value ? number_to_words(*value) : spell_digits(count));
      symbol = true;
    } else {
      const Symbol* found = nullptr;
      for (const Symbol& candidate : kSymbols) {
        if (t.substr(i).starts_with(candidate.mark)) found = &candidate;
      }
      // A character that is not an ASCII letter, a digit or a known symbol rejects the whole
      // token, and that includes any non-ASCII letter.
      if (found == nullptr) return std::nullopt;
      end = i + found->mark.size();
      token = found->word;
      symbol = true;
    }
    if (!out.empty()) out += ' ';
    out += token;
    i = end;
  }
  // Letters with digits count only when some letter is lower case: "abc123" gives "abc" and the
  // digits spelled out, while "ABC123" gives no result.
  if (!symbol && !(digits && small)) return std::nullopt;
  if (out == t) return std::nullopt;
  return out;
}

}  // namespace textnorm::tn::en::word

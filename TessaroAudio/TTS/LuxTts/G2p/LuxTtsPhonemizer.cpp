// Text to phonemes: raw tokens, compounds, clauses cut at punctuation, and
// the clause pronunciations joined with their marks.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/UnicodeText.h"
#include "TessaroAudio/TTS/LuxTts/G2p/LuxTtsEnglishNormalizer.h"
#include "TessaroAudio/TTS/LuxTts/G2p/LuxTtsG2p.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace tessaro {
namespace {

// A token of the normalized text; offsets are byte offsets, end exclusive.
// Two tokens are adjacent when nothing lies between them.
struct RawToken {
  // A view into the normalized text, valid only while that text lives.
  std::string_view text;
  std::size_t start = 0;
  std::size_t end = 0;
};

// An item or a punctuation mark, with the offsets it covers.
struct Element {
  // Exactly one of item and punctuation is used: an empty item marks a punctuation element.
  std::optional<LuxTtsG2p::Item> item;
  std::string punctuation;
  std::size_t start = 0;
  std::size_t end = 0;
};

// Ready pronunciations for a "." or "!" set tight between two elements, as in "a.b"; they enter
// the clause as literal items.
constexpr std::string_view kDotLiteral = "d\u02C8\u0251\u02D0t";
constexpr std::string_view kExclamationLiteral = "\u02C8\u025Bkskl\u0259m\u02CCe\u026A\u0283\u0259n";

bool isAsciiLetter(UChar32 c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Separators (Unicode Z categories), line feed to carriage return, and U+0085 only divide tokens
// and never become tokens themselves.
bool isSkipped(UChar32 c) {
  return (U_GET_GC_MASK(c) & U_GC_Z_MASK) != 0 || (c >= 0x0A && c <= 0x0D) || c == 0x85;
}

// Ill-formed bytes decode to U+FFFD while U8_NEXT still moves past them, so callers always
// advance.
UChar32 scalarAt(std::string_view text, std::size_t offset, std::size_t* next = nullptr) {
  auto index = static_cast<int32_t>(offset);
  UChar32 c;
  U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), index, static_cast<int32_t>(text.size()), c);
  if (next != nullptr) *next = static_cast<std::size_t>(index);
  return c < 0 ? 0xFFFD : c;
}

// A token is a run of ASCII letters and apostrophes, a run of decimal digits, or any other single
// scalar. For example "it's 42!" gives "it's", "42" and "!".
std::vector<RawToken> rawTokens(std::string_view text) {
  std::vector<RawToken> tokens;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t next = 0;
    const UChar32 c = scalarAt(text, i, &next);
    if (isSkipped(c)) {
      i = next;
      continue;
    }
    std::size_t end = next;
    if (isAsciiLetter(c)) {
      while (end < text.size() && (isAsciiLetter(static_cast<unsigned char>(text[end])) || text[end] == '\'')) ++end;
    } else if (u_charType(c) == U_DECIMAL_DIGIT_NUMBER) {
      while (end < text.size()) {
        std::size_t after = 0;
        if (u_charType(scalarAt(text, end, &after)) != U_DECIMAL_DIGIT_NUMBER) break;
        end = after;
      }
    }
    tokens.push_back({text.substr(i, end - i), i, end});
    i = end;
  }
  return tokens;
}

// Combining marks count as letters here, so a token that is a lone mark still becomes a word.
bool beginsWithLetter(std::string_view token) {
  const UChar32 c = scalarAt(token, 0);
  return (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK)) != 0;
}

bool beginsWithDigit(std::string_view token) { return u_charType(scalarAt(token, 0)) == U_DECIMAL_DIGIT_NUMBER; }

std::vector<Element> elementsOf(const std::vector<RawToken>& tokens) {
  std::vector<Element> elements;
  // Both gaps must be empty: "well-known" joins, while "well - known" stays two words with a "-"
  // element between them.
  const auto joins = [&](std::size_t k) {
    // tokens[k] is a letter token followed by an adjacent "-" and an adjacent letter token.
    return k + 2 < tokens.size() && tokens[k + 1].text == "-" && beginsWithLetter(tokens[k + 2].text) &&
           tokens[k].end == tokens[k + 1].start && tokens[k + 1].end == tokens[k + 2].start;
  };
  for (std::size_t i = 0; i < tokens.size();) {
    const RawToken& token = tokens[i];
    if (beginsWithLetter(token.text) && joins(i)) {
      std::vector<std::string> parts{std::string(token.text)};
      std::size_t last = i;
      while (joins(last)) {
        last += 2;
        parts.emplace_back(tokens[last].text);
      }
      // The compound spans from its first part to its last, so adjacency checks on the next mark
      // see its real end. For example "a-b-c" becomes one hyph item with parts a, b, c.
      elements.push_back({LuxTtsG2p::Item::hyph(std::move(parts)), {}, token.start, tokens[last].end});
      i = last + 1;
      continue;
    }
    // Anything else, including a lone "-" or a symbol, becomes a punctuation element.
    if (beginsWithLetter(token.text) || beginsWithDigit(token.text)) {
      elements.push_back({LuxTtsG2p::Item::word(std::string(token.text)), {}, token.start, token.end});
    } else {
      elements.push_back({std::nullopt, std::string(token.text), token.start, token.end});
    }
    ++i;
  }
  return elements;
}

// The ellipsis ends a clause like the others but writes no mark of its own.
bool isClauseMark(std::string_view mark) {
  return mark == "," || mark == "." || mark == "!" || mark == "?" || mark == ";" || mark == ":" || mark == "\u2026";
}

// Quotation marks and brackets: they break phrases and make the word before
// them pause.
bool isQuoteOrBracket(std::string_view mark) {
  // A "'" reaches here only as a token of its own; an apostrophe after ASCII letters stays inside
  // the word.
  for (std::string_view quote : {"\"", "'", "(", ")", "[", "]", "\u00AB", "\u00BB"}) {
    if (mark == quote) return true;
  }
  return false;
}

}  // namespace

std::string LuxTtsG2p::phonemize(std::string_view text) const {
  return phonemizeNormalized(LuxTtsEnglishNormalizer::normalize(text));
}

std::string LuxTtsG2p::phonemizeNormalized(std::string_view text) const {
  const std::vector<RawToken> tokens = rawTokens(text);
  const std::vector<Element> elements = elementsOf(tokens);

  std::string output;
  std::vector<Item> clause;
  std::vector<bool> breaks;
  bool pendingBreak = false;
  // Each clause is pronounced as clause-initial, and empty pronunciations are dropped so they
  // leave no extra spaces.
  const auto flush = [&] {
    if (!clause.empty()) {
      std::string joined;
      for (const auto& pronunciation : phonemizeClause(clause, true, breaks)) {
        if (pronunciation.empty()) continue;
        if (!joined.empty()) joined += ' ';
        joined += pronunciation;
      }
      output += joined;
    }
    clause.clear();
    breaks.clear();
  };

  for (std::size_t e = 0; e < elements.size(); ++e) {
    const Element& element = elements[e];
    if (element.item) {
      clause.push_back(*element.item);
      // A quote or bracket seen since the last item marks this item, keeping one flag per item as
      // phonemizeClause requires.
      breaks.push_back(pendingBreak);
      pendingBreak = false;
      continue;
    }
    std::string_view mark = element.punctuation;
    // Dashes act as ";" and so also write "; " to the output.
    if (mark == "\u2014" || mark == "\u2013") mark = ";";
    if (isClauseMark(mark)) {
      const bool adjacentBoth = e > 0 && e + 1 < elements.size() && elements[e - 1].end == element.start &&
                                element.end == elements[e + 1].start;
      if (adjacentBoth && mark == ".") {
        clause.push_back(Item::literal(std::string(kDotLiteral)));
        breaks.push_back(false);
      } else if (adjacentBoth && mark == "!") {
        clause.push_back(Item::literal(std::string(kExclamationLiteral)));
        breaks.push_back(false);
      } else if (adjacentBoth && mark == ",") {
        // "yes,no": one clause.
      } else if (adjacentBoth && mark == "?") {
        flush();
        pendingBreak = false;
      } else {
        // Only "," ";" and ":" are followed by a space; "." "!" and "?" are written bare.
        flush();
        pendingBreak = false;
        if (mark != "\u2026") output += mark;
        if (mark == "," || mark == ";" || mark == ":") output += ' ';
      }
    } else if (isQuoteOrBracket(mark)) {
      // A quote or bracket before the clause's first item sets no break.
      if (!clause.empty()) pendingBreak = true;
    }
  }
  // Pronounces the last clause when the text does not end in a clause mark.
  flush();

  // Runs of spaces become one, then spaces and tabs are trimmed at both ends, which drops the
  // space left after a final "," ";" or ":".
  std::string collapsed;
  collapsed.reserve(output.size());
  for (char c : output) {
    if (c == ' ' && !collapsed.empty() && collapsed.back() == ' ') continue;
    collapsed += c;
  }
  return std::string(UnicodeText::trimmedSpacesAndTabs(collapsed));
}

}  // namespace tessaro

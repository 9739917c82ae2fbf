/*
 * Cuts text into tokens for sentence normalization and puts tokens back together. Text is split at
 * white space into words. Edge marks at a word's start and end become tokens of one character
 * each, and inner marks anywhere between them cut the rest into pieces. Each token records only
 * whether a space came before it, so push_detokenized and span_text can rebuild the spacing from
 * those separators.
 */
#include "textnorm/src/lib/Pretokenize.h"

#include "textnorm/src/unicode/Utf8.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <algorithm>
#include <string>

namespace textnorm::lib {

namespace {

// Separators are views of these static constants, so a Pretoken's separator stays valid after the
// input text is gone.
constexpr std::string_view kNoSeparator = "";
constexpr std::string_view kSpace = " ";

// Split off the start and end of a word only.
constexpr std::u32string_view kEdgeMarks = U"!\"(),.:;?[]`{}";
// Cut out wherever they stand inside a word.
constexpr std::u32string_view kInnerMarks = U"!'()?[]{}\u00A7\u2013";
// Marks after which a glued letter or digit gets its space back.
constexpr std::u32string_view kClosingMarks = U"!)?]}\u2013";

bool isEdgeMark(char32_t c) { return kEdgeMarks.find(c) != std::u32string_view::npos; }
bool isInnerMark(char32_t c) { return kInnerMarks.find(c) != std::u32string_view::npos; }

// Byte offset and byte length within the word, and the decoded code point.
struct Character {
  std::size_t position;
  std::size_t length;
  char32_t value;
};

// Each character of `word` with its byte range, decoded once. Lengths come
// from the lead bytes, so the ranges always tile the word.
std::vector<Character> characters(std::string_view word) {
  std::vector<Character> out;
  for (std::size_t position = 0; position < word.size();) {
    const auto lead = static_cast<unsigned char>(word[position]);
    // A lead byte below 0xC0 (ASCII or a stray continuation byte) counts as one byte, 0xC0–0xDF as
    // two, 0xE0–0xEF as three and anything higher as four.
    std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // A sequence cut short at the word's end is clamped, so the slice never runs past the word.
    length = std::min(length, word.size() - position);
    const std::u32string decoded = unicode::toCodePoints(word.substr(position, length));
    // A slice that does not decode to exactly one code point becomes U+FFFD, which is no mark, so
    // it stays inside a word piece.
    out.push_back({position, length, decoded.size() == 1 ? decoded.front() : U'\uFFFD'});
    position += length;
  }
  return out;
}

}  // namespace

std::vector<Pretoken> pretokenize(std::string_view text) {
  std::vector<Pretoken> tokens;
  for (std::string_view word : unicode::splitWhiteSpace(text)) {
    // Only the first token of each word after the first carries " "; emit clears it, so the word's
    // later pieces are glued to it.
    std::string_view separator = tokens.empty() ? kNoSeparator : kSpace;
    auto emit = [&](std::string_view piece) {
      tokens.push_back({std::string(piece), separator});
      separator = kNoSeparator;
    };
    const std::vector<Character> chars = characters(word);
    // Maps a half-open range of character indices to the bytes it covers.
    auto piece = [&](std::size_t first, std::size_t last) {
      const std::size_t begin = chars[first].position;
      const std::size_t end = chars[last - 1].position + chars[last - 1].length;
      return word.substr(begin, end - begin);
    };
    std::size_t lead = 0;
    while (lead < chars.size() && isEdgeMark(chars[lead].value)) ++lead;
    // A word made only of edge marks, such as "?!", becomes one token per mark.
    if (lead == chars.size()) {
      for (std::size_t i = 0; i < chars.size(); ++i) emit(piece(i, i + 1));
      continue;
    }
    std::size_t trail = chars.size();
    while (trail > lead && isEdgeMark(chars[trail - 1].value)) --trail;
    for (std::size_t i = 0; i < lead; ++i) emit(piece(i, i + 1));
    std::size_t start = lead;
    for (std::size_t i = lead; i < trail; ++i) {
      // Inner marks cut even between letters, so "rock'n'roll" gives "rock", "'", "n", "'",
      // "roll", while "." and "," stay inside "3.5" and "3,5".
      if (!isInnerMark(chars[i].value)) continue;
      if (i > start) emit(piece(start, i));
      emit(piece(i, i + 1));
      start = i + 1;
    }
    if (trail > start) emit(piece(start, trail));
    for (std::size_t i = trail; i < chars.size(); ++i) emit(piece(i, i + 1));
  }
  return tokens;
}

void push_detokenized(std::string& output, std::string_view separator, std::string_view text) {
  if (!separator.empty()) {
    output += separator;
    output += text;
    return;
  }
  if (!output.empty() && !text.empty()) {
    const char first = text.front();
    // Only an ASCII letter or digit at the start of the text can trigger the inserted space.
    const bool alnum = (first >= '0' && first <= '9') || (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z');
    if (alnum) {
      // The output's last character, decoded from its final UTF-8 sequence.
      std::size_t start = output.size() - 1;
      while (start > 0 && (static_cast<unsigned char>(output[start]) & 0xC0) == 0x80) --start;
      const std::u32string last = unicode::toCodePoints(std::string_view(output).substr(start));
      // For example, ")" followed by "b" with no separator gives ") b", so "(a)b" comes back as
      // "(a) b".
      if (last.size() == 1 && kClosingMarks.find(last.front()) != std::u32string_view::npos) output += ' ';
    }
  }
  output += text;
}

std::string span_text(const std::vector<Pretoken>& tokens, std::size_t first, std::size_t last) {
  // Requires first < last. The first token's separator is dropped, so a span never starts with a
  // space.
  std::string out = tokens[first].text;
  for (std::size_t k = first + 1; k < last; ++k) {
    out += tokens[k].separator;
    out += tokens[k].text;
  }
  return out;
}

}  // namespace textnorm::lib

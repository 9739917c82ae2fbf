#include "textnorm/src/tn/en/NumberWords.h"
#include "textnorm/src/tn/en/Taggers.h"
#include "textnorm/src/text/TextEdits.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <array>
#include <string>

namespace textnorm::tn::en::math {

namespace {

struct Operator {
  std::string_view mark;
  std::string_view word;
};

// In the order their spacing is applied.
constexpr std::array<Operator, 5> kOperators{
    {{"=", "equals"}, {"+", "plus"}, {"-", "minus"}, {"*", "times"}, {"/", "divided by"}}};

bool allLetters(std::string_view token) {
  for (char c : token) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
  }
  return true;
}

// Stands for a hyphen inside a word while the operators are spaced out.
constexpr char kWordHyphen = '\x01';

bool isAsciiAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// A number or a single letter: what a minus stands between ("10-5", "x-1").
bool isOperand(std::string_view piece) { return is_ascii_digits(piece) || piece.size() == 1; }

// Marks the hyphens that join the pieces of a word ("quarter-ounce",
// "Gramm-Rudman", "5-ism") rather than subtract: a minus needs a number or a
// single letter on both sides, or no piece of a word on one side ("-3",
// "a - b").
std::string markWordHyphens(std::string_view t) {
  std::string marked(t);
  for (std::size_t i = 0; i < marked.size(); ++i) {
    if (marked[i] != '-') continue;
    std::size_t start = i;
    while (start > 0 && isAsciiAlnum(marked[start - 1])) --start;
    std::size_t end = i + 1;
    while (end < marked.size() && isAsciiAlnum(marked[end])) ++end;
    const std::string_view left = std::string_view(marked).substr(start, i - start);
    const std::string_view right = std::string_view(marked).substr(i + 1, end - i - 1);
    if (!left.empty() && !right.empty() && !(isOperand(left) && isOperand(right))) marked[i] = kWordHyphen;
  }
  return marked;
}

// A hyphenated word, its numbers said and its letters kept: "five-ism".
std::optional<std::string> hyphenatedWord(std::string_view token) {
  std::string out;
  for (std::string_view piece : edit::splitAt(token, kWordHyphen)) {
    if (!out.empty()) out += '-';
    if (is_ascii_digits(piece)) {
      const std::optional<std::int64_t> value = parse_integer(piece);
      if (!value) return std::nullopt;
      out += number_to_words(*value);
    } else if (!piece.empty() && allLetters(piece)) {
      out += piece;
    } else {
      return std::nullopt;
    }
  }
  return out;
}

}  // namespace

std::optional<std::string> parse(std::string_view text) {
  const std::string_view t = unicode::trim(text);
  if (t.find('=') == std::string_view::npos) return std::nullopt;
  std::string spaced = markWordHyphens(t);
  for (const Operator& op : kOperators) {
    spaced = edit::replaceAll(spaced, op.mark, " " + std::string(op.mark) + " ");
  }
  std::string out;
  for (std::string_view token : unicode::splitWhiteSpace(spaced)) {
    std::string word;
    const Operator* matched = nullptr;
    for (const Operator& op : kOperators) {
      if (token == op.mark) matched = &op;
    }
    if (matched != nullptr) {
      word = matched->word;
    } else if (is_ascii_digits(token)) {
      const std::optional<std::int64_t> value = parse_integer(token);
      if (!value) return std::nullopt;
      word = number_to_words(*value);
    } else if (allLetters(token)) {
      word = token;
    } else if (token.find(kWordHyphen) != std::string_view::npos) {
      std::optional<std::string> hyphenated = hyphenatedWord(token);
      if (!hyphenated) return std::nullopt;
      word = std::move(*hyphenated);
    } else {
      return std::nullopt;
    }
    if (!out.empty()) out += ' ';
    out += word;
  }
  return out;
}

}  // namespace textnorm::tn::en::math

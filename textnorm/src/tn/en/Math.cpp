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

}  // namespace

std::optional<std::string> parse(std::string_view text) {
  const std::string_view t = unicode::trim(text);
  if (t.find('=') == std::string_view::npos) return std::nullopt;
  std::string spaced(t);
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
    } else {
      return std::nullopt;
    }
    if (!out.empty()) out += ' ';
    out += word;
  }
  return out;
}

}  // namespace textnorm::tn::en::math

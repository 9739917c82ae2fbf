#include "textnorm/src/itn/hi/PassText.h"
#include "textnorm/src/itn/hi/Passes.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <vector>

namespace textnorm::itn::hi::address {

namespace {

// The written separator of a separator word, or nothing.
std::optional<char> separator(std::string_view word) {
  if (word == "-" || word == "हाइफन" || word == "हाइफ़न") return '-';
  if (word == "/" || word == "बटा") return '/';
  return std::nullopt;
}

// (the digits, whether a comma followed them) for a digit word with or
// without a final ",".
std::optional<std::pair<std::string_view, bool>> digitWord(std::string_view word) {
  if (cardinal::is_devanagari_digits(word)) return std::pair{word, false};
  if (word.ends_with(',') && cardinal::is_devanagari_digits(word.substr(0, word.size() - 1))) {
    return std::pair{word.substr(0, word.size() - 1), true};
  }
  return std::nullopt;
}

}  // namespace

std::string process(std::string_view text) {
  const std::vector<std::string_view> words = unicode::splitWhiteSpace(text);
  if (words.empty()) return std::string(text);
  std::vector<std::string> pieces;
  std::size_t i = 0;
  while (i < words.size()) {
    if (!digitWord(words[i])) {
      pieces.emplace_back(words[i]);
      ++i;
      continue;
    }
    // Digit words join only across a separator: two in a row are two
    // numbers ("२ ३ दिन"), and a run long enough to be a telephone number
    // was joined by the pass before.
    std::string group;
    while (i < words.size()) {
      const auto digits = digitWord(words[i]);
      group += digits->first;
      ++i;
      if (digits->second) {
        group += ',';
        break;
      }
      if (i + 1 >= words.size()) break;
      const std::optional<char> mark = separator(words[i]);
      if (!mark || !digitWord(words[i + 1])) break;
      group += *mark;
      ++i;
    }
    pieces.push_back(std::move(group));
  }
  return joinPieces(pieces);
}

}  // namespace textnorm::itn::hi::address

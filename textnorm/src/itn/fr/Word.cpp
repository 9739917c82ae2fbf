/*
 * Reads letters spelled out by their French names into capitals, as "bé a" gives "BA". Every word,
 * or a pair of words for W and Y, must name a letter, or the whole text gives nothing.
 */
#include "textnorm/src/itn/SpokenText.h"
#include "textnorm/src/itn/fr/Taggers.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <algorithm>
#include <array>

namespace textnorm::itn::fr::word {

namespace {

using Letter = std::pair<std::string_view, char>;

constexpr std::array<Letter, 24> kOneWordNames{{
    {"a", 'A'},    {"bé", 'B'},   {"cé", 'C'},   {"dé", 'D'},    {"e", 'E'},    {"effe", 'F'},
    {"gé", 'G'},   {"hache", 'H'}, {"i", 'I'},   {"ji", 'J'},    {"ka", 'K'},   {"elle", 'L'},
    {"emme", 'M'}, {"enne", 'N'}, {"o", 'O'},    {"pé", 'P'},    {"ku", 'Q'},   {"erre", 'R'},
    {"esse", 'S'}, {"té", 'T'},   {"u", 'U'},    {"vé", 'V'},    {"ixe", 'X'},  {"zède", 'Z'},
}};

struct TwoWordName {
  std::string_view first;
  std::string_view second;
  char letter;
};

constexpr std::array<TwoWordName, 2> kTwoWordNames{{{"double", "vé", 'W'}, {"i", "grec", 'Y'}}};

}  // namespace

std::optional<std::string> parse(std::string_view text) {
  const std::string t = lowerTrimmed(text);
  const std::vector<std::string_view> words = unicode::splitWhiteSpace(t);
  // A lone word is not read as a letter, so "a" or "i" on its own stays a word.
  if (words.size() < 2) return std::nullopt;
  std::string letters;
  for (std::size_t i = 0; i < words.size(); ++i) {
    bool paired = false;
    for (const TwoWordName& name : kTwoWordNames) {
      if (i + 1 < words.size() && words[i] == name.first && words[i + 1] == name.second) {
        letters += name.letter;
        ++i;
        paired = true;
        break;
      }
    }
    if (paired) continue;
    const auto* found = std::find_if(kOneWordNames.begin(), kOneWordNames.end(),
                                     [&](const Letter& l) { return l.first == words[i]; });
    // One unknown word rejects the whole text.
    if (found == kOneWordNames.end()) return std::nullopt;
    letters += found->second;
  }
  return letters;
}

}  // namespace textnorm::itn::fr::word

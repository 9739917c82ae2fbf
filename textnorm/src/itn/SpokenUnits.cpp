#include "textnorm/src/itn/SpokenUnits.h"

#include "textnorm/src/unicode/CaseMapping.h"
#include "textnorm/src/unicode/Utf8.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <array>
#include <utility>

namespace textnorm::itn {

namespace {

// The Latin letters with accents that number words and their readers
// spell, lower case, and the letters they fold to.
// The umlauts fold as German writes them without: "fünf" and "fuenf".
constexpr std::array<std::pair<char32_t, std::string_view>, 24> kFolds{{
    {U'á', "a"}, {U'à', "a"}, {U'â', "a"}, {U'ä', "ae"}, {U'é', "e"}, {U'è', "e"}, {U'ê', "e"},  {U'ë', "e"},
    {U'í', "i"}, {U'ì', "i"}, {U'î', "i"}, {U'ï', "i"},  {U'ó', "o"}, {U'ò', "o"}, {U'ô', "o"},  {U'ö', "oe"},
    {U'ú', "u"}, {U'ù', "u"}, {U'û', "u"}, {U'ü', "ue"}, {U'ñ', "n"}, {U'ç', "c"}, {U'ß', "ss"}, {U'œ', "oe"},
}};

bool isMark(char32_t c) {
  return (c < 0x80 && c != '\'' && !(c >= '0' && c <= '9') && !(c >= 'a' && c <= 'z') && !(c >= 'A' && c <= 'Z')) ||
         c == U'¿' || c == U'¡' || c == U'«' || c == U'»' || c == U'…' || c == U'、' || c == U'。' || c == U'，' ||
         c == U'？' || c == U'！' || c == U'・' || c == U'“' || c == U'”' || c == U'’';
}

}  // namespace

std::vector<std::string> foldedWords(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  const auto flush = [&] {
    if (!word.empty()) words.push_back(std::move(word));
    word.clear();
  };
  for (char32_t c : unicode::toCodePoints(unicode::toLowerFull(text))) {
    if (unicode::isWhiteSpace(c) || c == '-' || c == '\'' || c == U'’') {
      flush();
      continue;
    }
    if (isMark(c)) continue;
    // ASCII letters and digits stand as they are (the read-back compares
    // many short ASCII readings; the fold table holds none of them).
    if (c < 0x80) {
      word += static_cast<char>(c);
      continue;
    }
    bool folded = false;
    for (const auto& [accented, plain] : kFolds) {
      if (c == accented) {
        word += plain;
        folded = true;
        break;
      }
    }
    if (!folded) unicode::appendUtf8(word, c);
  }
  flush();
  return words;
}

std::vector<std::string> characters(std::string_view text) {
  std::vector<std::string> out;
  for (char32_t c : unicode::toCodePoints(text)) {
    if (unicode::isWhiteSpace(c) || isMark(c)) continue;
    std::string one;
    // The numerals a speaker says either way are one unit: 两 and 二, 零 and
    // 〇.
    if (c == U'两' || c == U'兩') c = U'二';
    if (c == U'零') c = U'〇';
    unicode::appendUtf8(one, c);
    out.push_back(std::move(one));
  }
  return out;
}

}  // namespace textnorm::itn

/*
 * Maps a spoken French punctuation name to its mark. parse lowercases and trims the text and
 * returns the mark of the table entry equal to the whole text. A name inside a longer phrase is
 * not matched.
 */
#include "textnorm/src/itn/SpokenText.h"
#include "textnorm/src/itn/fr/Taggers.h"

#include <vector>

namespace textnorm::itn::fr::punctuation {

namespace {

using Entry = std::pair<std::string_view, std::string_view>;

const std::vector<Entry>& PUNCTUATION() {
  // Names without the apostrophe are listed as well. Since only whole-text equality counts,
  // "point" and "point virgule" never conflict.
  static const std::vector<Entry> table{
      {"point d'interrogation", "?"}, {"point dinterrogation", "?"}, {"point d'exclamation", "!"},
      {"point dexclamation", "!"},    {"guillemet ouvrant", "«"},    {"guillemet fermant", "»"},
      {"parenthèse ouvrante", "("},   {"parenthèse fermante", ")"},  {"crochet ouvrant", "["},
      {"crochet fermant", "]"},       {"accolade ouvrante", "{"},    {"accolade fermante", "}"},
      {"deux points", ":"},           {"point virgule", ";"},        {"trait d'union", "-"},
      {"barre oblique", "/"},         {"point", "."},                {"virgule", ","},
      {"tiret", "-"},                 {"arobase", "@"},              {"dièse", "#"},
      {"pourcent", "%"},              {"plus", "+"},                 {"égal", "="},
      {"astérisque", "*"},            {"slash", "/"},
  };
  return table;
}

}  // namespace

std::optional<std::string> parse(std::string_view text) {
  const std::string t = lowerTrimmed(text);
  for (const auto& [spoken, mark] : PUNCTUATION()) {
    // The first equal entry wins. Text that matches no entry gives no answer.
    if (t == spoken) return std::string(mark);
  }
  return std::nullopt;
}

}  // namespace textnorm::itn::fr::punctuation

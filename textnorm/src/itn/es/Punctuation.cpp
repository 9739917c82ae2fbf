/*
 * Turns a whole spoken Spanish punctuation phrase, such as "punto y coma", into its written mark,
 * or nothing for any other text.
 */
#include "textnorm/src/itn/SpokenText.h"
#include "textnorm/src/itn/es/Taggers.h"

#include <vector>

namespace textnorm::itn::es::punctuation {

namespace {

using Entry = std::pair<std::string_view, std::string_view>;

const std::vector<Entry>& PUNCTUATION() {
  static const std::vector<Entry> table{
      {"signo de interrogación", "?"}, {"signo de exclamación", "!"}, {"dos puntos", ":"}, {"punto y coma", ";"},
      {"punto", "."},                  {"coma", ","},                 {"guión", "-"},
  };
  return table;
}

}  // namespace

std::optional<std::string> parse(std::string_view text) {
  const std::string t = lowerTrimmed(text);
  // Only an exact match of the whole text after lowerTrimmed counts, so "una coma" or "punto
  // final" answer nothing.
  for (const auto& [spoken, mark] : PUNCTUATION()) {
    if (t == spoken) return std::string(mark);
  }
  return std::nullopt;
}

}  // namespace textnorm::itn::es::punctuation

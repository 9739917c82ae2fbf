/*
 * Maps a text that, lowercased and trimmed, is exactly one spoken punctuation name to its mark,
 * such as "fragezeichen" to "?"; anything else gives nothing.
 */
#include "textnorm/src/itn/SpokenText.h"
#include "textnorm/src/itn/de/Taggers.h"

#include <vector>

namespace textnorm::itn::de::punctuation {

namespace {

using Entry = std::pair<std::string_view, std::string_view>;

// The table is built once, on the first call, and lives for the rest of the program.
const std::vector<Entry>& PUNCTUATION() {
  static const std::vector<Entry> table{
      {"fragezeichen", "?"}, {"ausrufezeichen", "!"},  {"doppelpunkt", ":"},     {"semikolon", ";"},
      {"punkt", "."},        {"komma", ","},           {"bindestrich", "-"},     {"gedankenstrich", "\u2014"},
      {"anführungszeichen", "\""},
  };
  return table;
}

}  // namespace

std::optional<std::string> parse(std::string_view text) {
  const std::string lower = lowerTrimmed(text);
  for (const auto& [spoken, mark] : PUNCTUATION()) {
    if (lower == spoken) return std::string(mark);
  }
  return std::nullopt;
}

}  // namespace textnorm::itn::de::punctuation

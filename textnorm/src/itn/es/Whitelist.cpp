/*
 * Replaces a Spanish spoken phrase, such as a title or "por ejemplo", with its written
 * abbreviation. A text that is exactly one phrase becomes the abbreviation alone. Otherwise the
 * first table entry found standing alone is replaced once, and the rest of the lowered text is
 * kept.
 */
#include "textnorm/src/itn/SpokenText.h"
#include "textnorm/src/itn/es/Taggers.h"

#include <vector>

namespace textnorm::itn::es::whitelist {

namespace {

using Entry = std::pair<std::string_view, std::string_view>;

const std::vector<Entry>& WHITELIST() {
  static const std::vector<Entry> table{
      {"estados unidos", "EE. UU."}, {"por ejemplo", "p.ej."}, {"etcétera", "etc."}, {"doctora", "Dra."},
      {"doctor", "Dr."},             {"señorita", "Srta."},    {"señora", "Sra."},   {"señor", "Sr."},
      {"ustedes", "Uds."},           {"usted", "Ud."},
  };
  return table;
}

// A phrase stands alone between the ends of the text, blanks, commas and
// full stops.
bool isBoundary(char c) { return c == ' ' || c == ',' || c == '.'; }

}  // namespace

std::optional<std::string> parse(std::string_view text) {
  const std::string t = lowerTrimmed(text);
  for (const auto& [spoken, written] : WHITELIST()) {
    if (t == spoken) return std::string(written);
  }
  for (const auto& [spoken, written] : WHITELIST()) {
    // Every occurrence is tried in turn. In "doctores y doctor", the "doctor" at 0 is skipped
    // because 'e' follows it, and the one at 11 is replaced: "doctores y Dr.".
    for (std::size_t at = t.find(spoken); at != std::string::npos; at = t.find(spoken, at + 1)) {
      const std::size_t end = at + spoken.size();
      if ((at == 0 || isBoundary(t[at - 1])) && (end == t.size() || isBoundary(t[end]))) {
        // Only this first match is replaced, and the text around it comes from the lowered t.
        return t.substr(0, at) + std::string(written) + t.substr(end);
      }
    }
  }
  return std::nullopt;
}

}  // namespace textnorm::itn::es::whitelist

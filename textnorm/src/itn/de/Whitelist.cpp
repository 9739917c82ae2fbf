/*
 * Replaces one whitelisted German phrase in the text with its written abbreviation and keeps the
 * rest as typed, so "Doktor Müller" becomes "Dr. Müller". Entries are tried in table order. For
 * each entry the whole text, its start, its middle and its end are checked, so the first entry
 * found anywhere wins and only its first place is replaced.
 */
#include "textnorm/src/itn/de/Taggers.h"
#include "textnorm/src/unicode/CaseMapping.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <vector>

namespace textnorm::itn::de::whitelist {

namespace {

using Entry = std::pair<std::string_view, std::string_view>;

// A match needs a space or the edge of the text on both sides, so "miss" before "misses" never
// matches inside it.
const std::vector<Entry>& WHITELIST() {
  static const std::vector<Entry> table{
      {"zum beispiel", "z.B."},   {"das heißt", "d.h."},         {"das heisst", "d.h."}, {"und so weiter", "usw."},
      {"beziehungsweise", "bzw."}, {"doktor", "Dr."},             {"professor", "Prof."}, {"mister", "Mr."},
      {"miss", "Ms."},            {"misses", "Mrs."},            {"nummer", "Nr."},
  };
  return table;
}

}  // namespace

std::optional<std::string> parse(std::string_view text) {
  const std::string_view input = unicode::trim(text);
  // Matched in lower case; the text around a match is kept as typed.
  const unicode::LowerCased lowered(input);
  const std::string_view lower = lowered.text();
  // Offsets found in the lowered text are mapped back through source before the input is cut, so
  // the kept text keeps its case.
  const auto original = [&](std::size_t from, std::size_t to) {
    return input.substr(lowered.source(from), lowered.source(to) - lowered.source(from));
  };
  for (const auto& [spoken, written] : WHITELIST()) {
    if (lower == spoken) return std::string(written);
    if (lower.size() > spoken.size() && lower.starts_with(spoken) && lower[spoken.size()] == ' ') {
      return std::string(written) + " " + std::string(unicode::trim(original(spoken.size(), lower.size())));
    }
    const std::string inner = " " + std::string(spoken) + " ";
    // The spaces around an inner match are written back as exactly one space on each side.
    if (const std::size_t at = lower.find(inner); at != std::string_view::npos) {
      return std::string(original(0, at)) + " " + std::string(written) + " " +
             std::string(original(at + inner.size(), lower.size()));
    }
    if (lower.size() > spoken.size() && lower.ends_with(spoken) && lower[lower.size() - spoken.size() - 1] == ' ') {
      return std::string(original(0, lower.size() - spoken.size() - 1)) + " " + std::string(written);
    }
  }
  return std::nullopt;
}

}  // namespace textnorm::itn::de::whitelist

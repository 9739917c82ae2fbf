/*
 * Maps a few French titles to their written abbreviations through a fixed table; the whole text,
 * lower-cased and trimmed, must match a key, and any other text gives nothing.
 */
#include "textnorm/src/itn/SpokenText.h"
#include "textnorm/src/itn/fr/Taggers.h"

#include <unordered_map>

namespace textnorm::itn::fr::whitelist {

namespace {

// Superscript modifier letters: r U+02B3, e U+1D49, s U+02E2, m U+1D50,
// l U+02E1.
const std::unordered_map<std::string_view, std::string_view>& WHITELIST() {
  // Built once on the first call; keys and values view string literals, so they stay valid for the
  // whole run.
  static const std::unordered_map<std::string_view, std::string_view> table{
      {"docteur", "D\u02B3"},
      {"docteures", "D\u02B3\u1D49\u02E2"},
      {"monsieur", "M."},
      {"messieurs", "MM."},
      {"madame", "M\u1D50\u1D49"},
      {"mesdames", "M\u1D50\u1D49\u02E2"},
      {"mademoiselle", "M\u02E1\u02E1\u1D49"},
      {"mademoiselles", "M\u02E1\u02E1\u1D49\u02E2"},
  };
  return table;
}

}  // namespace

std::optional<std::string> parse(std::string_view text) {
  const auto it = WHITELIST().find(lowerTrimmed(text));
  if (it == WHITELIST().end()) return std::nullopt;
  return std::string(it->second);
}

}  // namespace textnorm::itn::fr::whitelist

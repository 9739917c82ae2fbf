/*
 * Reads spoken German ordinals of 10 and up into digits with a period, keeping a leading article,
 * so "der zwanzigste" becomes "der 20.". The ordinals of 0 to 9 are returned unchanged in lower
 * case. For the rest, an ordinal ending is stripped so the stem can be read as a cardinal.
 */
#include "textnorm/src/itn/SpokenText.h"
#include "textnorm/src/itn/de/Taggers.h"

#include <array>

namespace textnorm::itn::de::ordinal {

namespace {

// The ordinals of 0 to 9 stay spelled out (the forms in "-ten" are no
// ordinals this tagger claims).
constexpr std::array<std::string_view, 40> SPELLED{
    "nullte",  "nullter",  "nulltem",  "nulltes",  "erste",   "erster",   "erstem",   "erstes",
    "zweite",  "zweiter",  "zweitem",  "zweites",  "dritte",  "dritter",  "drittem",  "drittes",
    "vierte",  "vierter",  "viertem",  "viertes",  "fünfte",  "fünfter",  "fünftem",  "fünftes",
    "sechste", "sechster", "sechstem", "sechstes", "siebte",  "siebter",  "siebtem",  "siebtes",
    "achte",   "achter",   "achtem",   "achtes",   "neunte",  "neunter",  "neuntem",  "neuntes",
};

constexpr std::array<std::string_view, 11> ARTICLES{
    "dem", "der", "des", "die", "das", "den", "am", "im", "vom", "zum", "beim",
};

// Longer endings come first, so "zwanzigste" loses "ste" and leaves "zwanzig", rather than losing
// only "te".
constexpr std::array<std::string_view, 8> ENDINGS{"stem", "stes", "ster", "ste", "tem", "tes", "ter", "te"};

}  // namespace

std::optional<std::string> parse(std::string_view text) {
  const std::string lower = lowerTrimmed(text);
  for (std::string_view word : SPELLED) {
    if (lower == word) return lower;
  }
  std::string_view rest = lower;
  std::string_view article;
  for (std::string_view a : ARTICLES) {
    // An article counts only when a space follows it and more text comes after, so "dem" is not
    // cut from "demnächst".
    if (rest.size() > a.size() && rest.starts_with(a) && rest[a.size()] == ' ') {
      article = a;
      rest.remove_prefix(a.size() + 1);
      break;
    }
  }
  for (std::string_view ending : ENDINGS) {
    if (!rest.ends_with(ending)) continue;
    const std::string_view stem = rest.substr(0, rest.size() - ending.size());
    if (stem.empty()) continue;
    const std::optional<Value> value = cardinal::words_to_number(stem);
    // An ending whose stem reads as 9 or less, or does not read at all, moves on to the next
    // ending.
    if (!value || *value <= 9) continue;
    const std::string written = int128::toDecimal(*value) + ".";
    if (article.empty()) return written;
    return std::string(article) + " " + written;
  }
  return std::nullopt;
}

}  // namespace textnorm::itn::de::ordinal

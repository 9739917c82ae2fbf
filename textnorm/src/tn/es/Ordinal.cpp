/*
 * Reads written Spanish ordinals such as "3.º", "2.ª", "1.er" or "5o" as words. parse trims the
 * text and needs at least two bytes starting with a digit. It then tries kSuffixes in order: the
 * first ending that fits fixes the gender, and the rest of the text must be plain digits. Values 1
 * to 20 come from kOrdinals, "1.er" and "3.er" take the short forms, and larger values fall back
 * to the cardinal words.
 */
#include "textnorm/src/tn/NumberText.h"
#include "textnorm/src/tn/es/NumberWords.h"
#include "textnorm/src/tn/es/Taggers.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <array>

namespace textnorm::tn::es::ordinal {

namespace {

// Holds the masculine and the feminine form of one ordinal, picked by the gender of the matched
// suffix.
struct OrdinalWords {
  std::string_view masculine;
  std::string_view feminine;
};

// Indexed by value - 1, so it covers exactly 1 to 20.
constexpr std::array<OrdinalWords, 20> kOrdinals{{
    {"primero", "primera"},
    {"segundo", "segunda"},
    {"tercero", "tercera"},
    {"cuarto", "cuarta"},
    {"quinto", "quinta"},
    {"sexto", "sexta"},
    {"septimo", "septima"},
    {"octavo", "octava"},
    {"noveno", "novena"},
    {"decimo", "decima"},
    {"undecimo", "undecima"},
    {"duodecimo", "duodecima"},
    {"decimotercero", "decimotercera"},
    {"decimocuarto", "decimocuarta"},
    {"decimoquinto", "decimoquinta"},
    {"decimosexto", "decimosexta"},
    {"decimoseptimo", "decimoseptima"},
    {"decimoctavo", "decimoctava"},
    {"decimonoveno", "decimonovena"},
    {"vigesimo", "vigesima"},
}};

// When needs_three_bytes is set, the suffix is skipped on a trimmed text shorter than three bytes.
struct Suffix {
  std::string_view text;
  bool feminine;
  bool needs_three_bytes;
};

// Tried in order; the first that ends the text decides the gender.
constexpr std::array<Suffix, 14> kSuffixes{{
    {".\u00BA", false, false},
    {"\u00BA", false, false},
    {".\u00AA", true, false},
    {"\u00AA", true, false},
    {".a", true, false},
    {".as", true, true},
    {".o", false, true},
    {".os", false, true},
    {".er", false, true},
    {"er", false, false},
    {"os", false, false},
    {"as", true, false},
    {"a", true, false},
    {"o", false, false},
}};

}  // namespace

std::optional<std::string> parse(std::string_view text) {
  const std::string_view t = unicode::trim(text);
  // Every written ordinal begins with its digits; most spans asked are words.
  if (t.size() < 2 || t.front() < '0' || t.front() > '9') return std::nullopt;
  // A matching suffix whose remainder is not digits ends the search instead of trying the next
  // one, so longer endings must come first. For "3as", trying "a" before "as" would leave "3a" and
  // return nothing.
  for (const Suffix& s : kSuffixes) {
    if ((s.needs_three_bytes && t.size() < 3) || !ends_with(t, s.text)) continue;
    const std::optional<std::int64_t> value = read_plain_digits(t.substr(0, t.size() - s.text.size()));
    // Zero has no ordinal, so "0.º" yields nothing.
    if (!value || *value == 0) return std::nullopt;
    // "1.er", "3.er" are the shortened forms before a noun.
    if (s.text.ends_with("er") && (*value == 1 || *value == 3)) return std::string(*value == 1 ? "primer" : "tercer");
    // For example, "21.º" falls past this branch and reads "veintiuno", the cardinal, with no
    // gender.
    if (*value <= 20) {
      const OrdinalWords& w = kOrdinals[static_cast<std::size_t>(*value - 1)];
      return std::string(s.feminine ? w.feminine : w.masculine);
    }
    return number_to_words(*value);
  }
  // No ending matched; bare digits such as "12" are not an ordinal here.
  return std::nullopt;
}

}  // namespace textnorm::tn::es::ordinal

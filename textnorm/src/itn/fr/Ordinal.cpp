/*
 * Writes spoken French ordinals as digits followed by superscript letters, and centuries as Roman
 * numerals. parse handles a phrase ending in "ième siècle", a bare "premier" or "second" form, or
 * a word with one of the kKinds endings. For "ième" and "ièmes" the stem left after the cut is
 * rebuilt into cardinal words through kStems by reconstruct_cardinal. It is then read as a number.
 * For example "vingt-quatrième" gives the stem "vingt-quatr", the words "vingt quatre", and "24ᵉ".
 */
#include "textnorm/src/itn/SpokenText.h"
#include "textnorm/src/itn/fr/Taggers.h"
#include "textnorm/src/text/TextEdits.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <array>

namespace textnorm::itn::fr::ordinal {

namespace {

using Pair = std::pair<std::string_view, std::string_view>;

// What is left of a cardinal word once "ième" is cut off.
constexpr std::array<Pair, 21> kStems{{
    {"quatr", "quatre"},     {"cinqu", "cinq"},       {"neuv", "neuf"},       {"dix", "dix"},
    {"onz", "onze"},         {"douz", "douze"},       {"treiz", "treize"},    {"quatorz", "quatorze"},
    {"quinz", "quinze"},     {"seiz", "seize"},       {"vingt", "vingt"},     {"trent", "trente"},
    {"quarant", "quarante"}, {"cinquant", "cinquante"}, {"soixant", "soixante"}, {"sept", "sept"},
    {"huit", "huit"},        {"cent", "cent"},        {"mill", "mille"},      {"million", "million"},
    {"milliard", "milliard"},
}};

struct Ending {
  std::string_view ending;
  std::string_view mark;  // written after the digits
};

// Superscript modifier letters: e U+1D49, r U+02B3, s U+02E2, d U+1D48.
constexpr std::array<Ending, 10> kKinds{{
    {"premier", "\u1D49\u02B3"},
    {"premiers", "\u1D49\u02B3\u02E2"},
    {"première", "\u02B3\u1D49"},
    {"premières", "\u02B3\u1D49\u02E2"},
    {"second", "\u1D48"},
    {"seconds", "\u1D48\u02E2"},
    {"seconde", "\u1D48\u1D49"},
    {"secondes", "\u1D48\u1D49\u02E2"},
    {"ième", "\u1D49"},
    {"ièmes", "\u1D49\u02E2"},
}};

// The order in which endings are tried: the longer of two related endings
// first.
constexpr std::array<std::size_t, 10> kEndingOrder{1, 0, 3, 2, 5, 4, 7, 6, 9, 8};

// Read from largest to smallest, with the subtractive pairs included, so that roman can subtract
// greedily: 1994 gives "MCMXCIV".
constexpr std::array<std::pair<std::string_view, int>, 13> kRoman{{
    {"M", 1000}, {"CM", 900}, {"D", 500}, {"CD", 400}, {"C", 100}, {"XC", 90}, {"L", 50},
    {"XL", 40},  {"X", 10},   {"IX", 9},  {"V", 5},    {"IV", 4},  {"I", 1},
}};

// Roman numerals stop at 3999; a larger century has no numeral to write.
constexpr Value kLargestRoman = 3999;

// Pieces that are not stems are kept as they are, so the stem "deux" of "deuxième" is already a
// cardinal word.
std::string_view mapStem(std::string_view piece) {
  for (const auto& [stem, word] : kStems) {
    if (piece == stem) return word;
  }
  return piece;
}

std::string roman(Value value) {
  std::string out;
  for (const auto& [numeral, worth] : kRoman) {
    while (value >= worth) {
      out += numeral;
      value -= worth;
    }
  }
  return out;
}

std::string_view withoutTrailingHyphens(std::string_view text) {
  return unicode::trim(edit::stripSuffixes(text, "-"));
}

std::optional<Value> stemValue(std::string_view stem) {
  const std::optional<std::string> words = reconstruct_cardinal(stem);
  if (!words) return std::nullopt;
  return cardinal::words_to_number(*words);
}

// For example value 24 with kind 8 gives "24ᵉ".
std::string written(Value value, std::size_t kind) { return int128::toDecimal(value) + std::string(kKinds[kind].mark); }

}  // namespace

std::optional<std::string> reconstruct_cardinal(std::string_view stem) {
  std::vector<std::string_view> pieces;
  // Hyphens take precedence over blanks as separators. Either way the mapped pieces are rejoined
  // with single blanks, and empty pieces are dropped.
  if (stem.find('-') != std::string_view::npos) {
    pieces = edit::splitAt(stem, '-');
  } else if (stem.find(' ') != std::string_view::npos) {
    pieces = unicode::splitWhiteSpace(stem);
  }
  std::vector<std::string_view> mapped;
  for (std::string_view piece : pieces) {
    if (!piece.empty()) mapped.push_back(mapStem(piece));
  }
  if (!mapped.empty()) return edit::join(mapped, " ");
  // A stem with no separator is mapped as one word; an empty stem gives nothing.
  if (stem.empty()) return std::nullopt;
  return std::string(mapStem(stem));
}

std::optional<std::string> parse(std::string_view text) {
  const std::string t = lowerTrimmed(text);
  const std::string_view view = t;
  // Any text ending in " siècle" is read only as a century; without "ième" before it there is no
  // answer.
  if (view.ends_with(" siècle")) {
    constexpr std::string_view kCentury = "ième siècle";
    if (!view.ends_with(kCentury)) return std::nullopt;
    const std::string_view rest = withoutTrailingHyphens(view.substr(0, view.size() - kCentury.size()));
    if (rest.empty()) return std::nullopt;
    const std::optional<Value> value = stemValue(rest);
    if (!value || *value > kLargestRoman) return std::nullopt;
    // For example "vingt et unième siècle" gives the stem "vingt et un", which is 21, written
    // "XXIᵉ siècle".
    return roman(*value) + "\u1D49 si\u00E8cle";
  }
  // The first four kinds are forms of premier, read as 1. The next four are forms of second, read
  // as 2.
  for (std::size_t kind = 0; kind < 8; ++kind) {
    if (view == kKinds[kind].ending) return written(kind < 4 ? 1 : 2, kind);
  }
  // Text of four bytes or fewer cannot hold a stem and an ending.
  if (view.size() <= 4) return std::nullopt;
  for (std::size_t kind : kEndingOrder) {
    const std::string_view ending = kKinds[kind].ending;
    if (!view.ends_with(ending)) continue;
    const std::string_view prefix = withoutTrailingHyphens(view.substr(0, view.size() - ending.size()));
    // Kinds 8 and 9 are "ième" and "ièmes", whose stem must be rebuilt into cardinal words before
    // it is read.
    if (kind >= 8) {
      if (prefix.empty()) return std::nullopt;
      const std::optional<Value> value = stemValue(prefix);
      if (!value) return std::nullopt;
      return written(*value, kind);
    }
    const Value bare = kind < 4 ? 1 : 2;
    if (prefix.empty()) return written(bare, kind);
    if (prefix == "premier" || prefix == "première") return written(1, kind);
    if (prefix == "second" || prefix == "seconde") return written(2, kind);
    // Otherwise the words before a premier or second ending are read directly as a cardinal, and
    // the value gets that ending's mark.
    const std::optional<Value> value = cardinal::words_to_number(prefix);
    if (!value) return std::nullopt;
    return written(*value, kind);
  }
  return std::nullopt;
}

}  // namespace textnorm::itn::fr::ordinal

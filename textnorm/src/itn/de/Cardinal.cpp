/*
 * Reads a German cardinal said in words into decimal digits. parse lower-cases and trims the text,
 * lets a lone word for 0 to 9 through as said, accepts several words only when one of them is a
 * structure word, and strips a leading "minus". words_to_number then spaces out hyphens, peels
 * each compound into pieces in PIECES order, drops "und" and folds the words into one value
 * through the ONES, TENS and SCALES tables. An unknown word, or a sum or product int128 cannot
 * form, makes the answer nothing.
 */
#include "textnorm/src/itn/SpokenText.h"
#include "textnorm/src/itn/de/Taggers.h"
#include "textnorm/src/text/TextEdits.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <array>
#include <unordered_map>
#include <vector>

namespace textnorm::itn::de::cardinal {

namespace {

using Table = std::unordered_map<std::string_view, std::int64_t>;

// Built on first use; a function-local static is initialised exactly once
// even when several threads arrive together.
const Table& ONES() {
  static const Table table{
      {"null", 0},      {"eins", 1},       {"ein", 1},        {"eine", 1},       {"einer", 1},
      {"zwei", 2},      {"drei", 3},       {"vier", 4},       {"fünf", 5},       {"sechs", 6},
      {"sieben", 7},    {"acht", 8},       {"neun", 9},       {"zehn", 10},      {"elf", 11},
      {"zwölf", 12},    {"dreizehn", 13},  {"vierzehn", 14},  {"fünfzehn", 15},  {"sechzehn", 16},
      {"siebzehn", 17}, {"achtzehn", 18},  {"neunzehn", 19},
  };
  return table;
}

const Table& TENS() {
  static const Table table{
      {"zwanzig", 20}, {"dreißig", 30}, {"dreissig", 30}, {"vierzig", 40}, {"fünfzig", 50},
      {"sechzig", 60}, {"siebzig", 70}, {"achtzig", 80},  {"neunzig", 90},
  };
  return table;
}

constexpr Value kThousand = 1'000;
constexpr Value kMillion = 1'000'000;
constexpr Value kBillion = kMillion * kMillion;

// German counts in the long scale: a Milliarde is 10^9, a Billion 10^12, a Billiarde 10^15 and a
// Trillion 10^18. The singular and plural forms share one value.
const std::unordered_map<std::string_view, Value>& SCALES() {
  static const std::unordered_map<std::string_view, Value> table{
      {"hundert", 100},
      {"tausend", kThousand},
      {"million", kMillion},
      {"millionen", kMillion},
      {"milliarde", kMillion * kThousand},
      {"milliarden", kMillion * kThousand},
      {"billion", kBillion},
      {"billionen", kBillion},
      {"billiarde", kBillion * kThousand},
      {"billiarden", kBillion * kThousand},
      {"trillion", kBillion * kMillion},
      {"trillionen", kBillion * kMillion},
  };
  return table;
}

// Lone words for 0 to 9 stay spelled out.
constexpr std::array<std::string_view, 13> PASSTHROUGH{
    "null", "eins", "ein", "eine", "einer", "zwei", "drei", "vier", "fünf", "sechs", "sieben", "acht", "neun",
};

// The pieces a compound is peeled into, in the order they are tried: longer
// scale forms first, teens before tens before units, so that "sechzehn" and
// "sechzig" are never read as "sechs" and "eins" never as "ein".
constexpr std::array<std::string_view, 45> PIECES{
    "trillionen", "trillion", "billiarden", "billiarde", "billionen", "billion",   "milliarden", "milliarde",
    "millionen",  "million",  "tausend",    "hundert",   "und",       "neunzehn",  "achtzehn",   "siebzehn",
    "sechzehn",   "fünfzehn", "vierzehn",   "dreizehn",  "zwölf",     "elf",       "neunzig",    "achtzig",
    "siebzig",    "sechzig",  "fünfzig",    "vierzig",   "dreißig",   "dreissig",  "zwanzig",    "sieben",
    "einer",      "eine",     "eins",       "ein",       "neun",      "acht",      "fünf",       "vier",
    "drei",       "zwei",     "sechs",      "zehn",      "null",
};

// Whole words that let parse accept a text of several words as one number. "minus" is among them,
// so "minus zwanzig" passes, while "zwanzig drei" holds none and is turned down.
constexpr std::array<std::string_view, 14> STRUCTURE_WORDS{
    "hundert",    "tausend",    "million",   "millionen",  "milliarde", "milliarden", "billion",
    "billionen",  "billiarde",  "billiarden", "trillion", "trillionen", "und",       "minus",
};

constexpr std::array<std::string_view, 8> STRUCTURE_PARTS{
    "hundert", "tausend", "million", "milliard", "billion", "billiard", "trillion", "und",
};

bool isKnownWord(std::string_view word) {
  return ONES().contains(word) || TENS().contains(word) || SCALES().contains(word) || word == "und" ||
         word == "minus";
}

// The parts of one compound, or nothing when it cannot be peeled whole.
std::optional<std::vector<std::string_view>> peel(std::string_view word) {
  std::vector<std::string_view> parts;
  std::string_view rest = word;
  while (!rest.empty()) {
    if (rest.size() < 3) return std::nullopt;
    bool found = false;
    // The first piece in PIECES order that starts the remainder is taken and never revisited, so
    // "dreihundertvierundzwanzig" peels to drei, hundert, vier, und, zwanzig.
    for (std::string_view piece : PIECES) {
      if (rest.starts_with(piece)) {
        parts.push_back(piece);
        rest.remove_prefix(piece.size());
        found = true;
        break;
      }
    }
    if (!found) return std::nullopt;
  }
  return parts;
}

bool isStructureWord(std::string_view word) {
  for (std::string_view s : STRUCTURE_WORDS) {
    if (word == s) return true;
  }
  // A word of nine bytes or fewer counts only as an exact match, so "vierund" does not count
  // through "und". "viertausend" is 11 bytes and counts through "tausend". Note that "ü" takes two
  // bytes.
  if (word.size() <= 9) return false;
  for (std::string_view part : STRUCTURE_PARTS) {
    if (word.find(part) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace

// Hyphens become spaces first, so "zwei-hundert" is two words. A word that is known, or cannot be
// peeled whole, stays as it is for words_to_number to judge. Any other word is replaced by its
// pieces: "einundzwanzig" gives "ein und zwanzig".
std::string decompose_compound(std::string_view text) {
  const std::string spaced = edit::replaceAll(text, "-", " ");
  std::string out;
  for (std::string_view word : unicode::splitWhiteSpace(spaced)) {
    if (!out.empty()) out += ' ';
    if (isKnownWord(word)) {
      out += word;
      continue;
    }
    const std::optional<std::vector<std::string_view>> parts = peel(word);
    if (!parts) {
      out += word;
      continue;
    }
    out += edit::join(*parts, " ");
  }
  return out;
}

std::string decompose_compound_public(std::string_view text) { return decompose_compound(text); }

std::optional<Value> words_to_number(std::string_view text) {
  // peel emits "und" as a piece of its own, so it is dropped here: "ein und zwanzig" becomes "ein
  // zwanzig", summed to 21. An "und" at either end has no space on both sides, so it stays and
  // fails the lookup below.
  const std::string parts = edit::replaceAll(decompose_compound(text), " und ", " ");
  const std::vector<std::string_view> words = unicode::splitWhiteSpace(parts);
  if (words.empty()) return std::nullopt;
  // A single word must be a one or a ten. "null" alone (value 0) gives nothing, and so does a lone
  // scale word such as "hundert".
  if (words.size() == 1) {
    if (const auto it = ONES().find(words[0]); it != ONES().end()) {
      if (it->second == 0) return std::nullopt;
      return it->second;
    }
    if (const auto it = TENS().find(words[0]); it != TENS().end()) return it->second;
    return std::nullopt;
  }
  // current holds the group below a thousand, thousands the part below a million, and total
  // whatever the larger scales have gathered. Trace "drei millionen zwei hundert tausend fünf":
  // millionen moves 3 into total as 3,000,000, hundert makes current 200, tausend moves it to
  // thousands as 200,000, and fünf leaves current at 5, for 3,200,005.
  Value current = 0;
  Value thousands = 0;
  Value total = 0;
  for (std::string_view word : words) {
    if (const auto scale = SCALES().find(word); scale != SCALES().end()) {
      const Value v = scale->second;
      if (v == 100) {
        const std::optional<Value> group = current == 0 ? std::optional<Value>(100) : int128::multiply(current, 100);
        if (!group) return std::nullopt;
        current = *group;
      } else if (v == kThousand) {
        // A count of 0 or 1 before "tausend" gives one thousand, so "tausend" and "ein tausend"
        // agree.
        const std::optional<Value> added = int128::multiply(current > 1 ? current : 1, kThousand);
        const std::optional<Value> sum = added ? int128::add(thousands, *added) : std::nullopt;
        if (!sum) return std::nullopt;
        thousands = *sum;
        current = 0;
      } else {
        // A scale of a million or more multiplies everything gathered since the last such scale,
        // thousands included: "zwei hundert tausend millionen" is 200,000 × 10^6. Both smaller
        // sums are then reset.
        const std::optional<Value> m = int128::add(current, thousands);
        if (!m) return std::nullopt;
        const std::optional<Value> added = int128::multiply(v, *m > 1 ? *m : 1);
        const std::optional<Value> sum = added ? int128::add(total, *added) : std::nullopt;
        if (!sum) return std::nullopt;
        total = *sum;
        current = 0;
        thousands = 0;
      }
      continue;
    }
    std::optional<std::int64_t> value;
    if (const auto it = ONES().find(word); it != ONES().end()) {
      value = it->second;
    } else if (const auto tens = TENS().find(word); tens != TENS().end()) {
      value = tens->second;
    }
    if (!value) return std::nullopt;
    const std::optional<Value> sum = int128::add(current, *value);
    if (!sum) return std::nullopt;
    current = *sum;
  }
  const std::optional<Value> partial = int128::add(current, thousands);
  const std::optional<Value> result = partial ? int128::add(*partial, total) : std::nullopt;
  // A total of zero, as in "null null", gives nothing.
  if (!result || *result == 0) return std::nullopt;
  return result;
}

std::optional<std::string> parse(std::string_view text) {
  const std::string lower = lowerTrimmed(text);
  if (lower.empty()) return std::nullopt;
  // A lone word for 0 to 9 comes back lower-cased as said, not as a digit. "zehn" is not among
  // them and gives "10".
  for (std::string_view word : PASSTHROUGH) {
    if (lower == word) return lower;
  }
  std::string_view rest = lower;
  // Several words need a structure word, so numbers said one after another ("zwanzig drei") are
  // not summed into one. "zwanzig und drei" passes through "und" and gives 23.
  if (lower.find(' ') != std::string::npos) {
    bool structured = false;
    for (std::string_view word : unicode::splitWhiteSpace(lower)) structured = structured || isStructureWord(word);
    if (!structured) return std::nullopt;
  }
  // The check above runs before "minus" is cut off, so "minus drei" passes it through "minus" and
  // gives "-3".
  const bool negative = rest.size() >= 6 && rest.starts_with("minus ");
  if (negative) rest.remove_prefix(6);
  const std::optional<Value> value = words_to_number(rest);
  if (!value) return std::nullopt;
  return (negative ? "-" : "") + int128::toDecimal(*value);
}

}  // namespace textnorm::itn::de::cardinal

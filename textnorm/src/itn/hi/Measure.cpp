/*
 * Rewrites spoken measurements as Devanagari numbers followed by a unit symbol. It handles
 * dimensions "<a> बाई <b> [unit]", written "<a>x<b> [symbol]", and amounts followed by a unit name
 * from kUnits. At each word process tries a dimension, then an amount with a unit, and copies the
 * word when neither matches. Amounts may be decimals, plain number runs, or runs opened by a
 * modifier. A modifier's fraction is worked out in doubles and written by writtenValue, or in
 * integers for डेढ़ and ढाई.
 */
#include "textnorm/src/itn/hi/Amount.h"
#include "textnorm/src/itn/hi/PassText.h"
#include "textnorm/src/itn/hi/Passes.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <vector>

namespace textnorm::itn::hi::measure {

namespace {

// A name of one or more words, compared word by word.
struct Name {
  // Only the first count entries are compared.
  std::array<std::string_view, 3> words;
  std::size_t count;
};

struct Unit {
  std::string_view symbol;
  // Only the first count names are searched, in order.
  std::array<Name, 3> names;
  std::size_t count;
};

// Searched in this order: "किलोमीटर प्रति घंटा" before "किलोमीटर".
constexpr std::array<Unit, 29> kUnits{{
    {"cm²", {{{{"वर्गसेंटीमीटर"}, 1}, {{"वर्ग", "सेंटीमीटर"}, 2}}}, 2},
    {"mm³", {{{{"क्यूबिकमिलीमीटर"}, 1}, {{"क्यूबिक", "मिलीमीटर"}, 2}, {{"घन", "मिलीमीटर"}, 2}}}, 3},
    {"µm²", {{{{"वर्ग", "माइक्रोमीटर"}, 2}}}, 1},
    {"ft³", {{{{"घन", "फीट"}, 2}, {{"घनफीट"}, 1}}}, 2},
    {"km/h", {{{{"किलोमीटर", "प्रति", "घंटा"}, 3}}}, 1},
    {"mi/h", {{{{"मील", "प्रति", "घंटा"}, 3}}}, 1},
    {"t", {{{{"मीट्रिक", "टन"}, 2}}}, 1},
    {"mm", {{{{"मिलीमीटर"}, 1}}}, 1},
    {"mg", {{{{"मिलिग्राम"}, 1}}}, 1},
    {"µm", {{{{"माइक्रॉन"}, 1}}}, 1},
    {"°C", {{{{"सेल्सियस"}, 1}}}, 1},
    {"dg", {{{{"डेसिग्राम"}, 1}}}, 1},
    {"K", {{{{"कैल्विन"}, 1}}}, 1},
    {"km", {{{{"किलोमीटर"}, 1}}}, 1},
    {"ha", {{{{"हेक्टेयर"}, 1}}}, 1},
    {"A", {{{{"ऐंपीयर"}, 1}}}, 1},
    {"gal", {{{{"गैलन"}, 1}}}, 1},
    {"mo", {{{{"महीने"}, 1}, {{"महीना"}, 1}}}, 2},
    {"doz", {{{{"दर्जन"}, 1}}}, 1},
    {"L", {{{{"लीटर"}, 1}}}, 1},
    {"pt", {{{{"पिंट"}, 1}}}, 1},
    {"g", {{{{"ग्राम"}, 1}}}, 1},
    {"in", {{{{"इंच"}, 1}}}, 1},
    {"ft", {{{{"फुट"}, 1}}}, 1},
    {"ac", {{{{"एकड़"}, 1}}}, 1},
    {"kg", {{{{"किग्रा"}, 1}}}, 1},
    {"m", {{{{"मीटर"}, 1}}}, 1},
    {"yr", {{{{"वर्ष"}, 1}}}, 1},
    {"h", {{{{"घंटे"}, 1}, {{"घंटा"}, 1}}}, 2},
}};

constexpr std::string_view kBy = "बाई";

// "बाई" is looked for up to this many words after the first number; the
// amount before a unit name holds at most this many words less one.
constexpr std::size_t kDimensionReach = 8;
constexpr std::size_t kQuantityReach = 15;

bool namedAt(Words words, std::size_t p, const Name& name) {
  // A name that would run past the last word never matches.
  if (p + name.count > words.size()) return false;
  return std::equal(name.words.begin(), name.words.begin() + static_cast<std::ptrdiff_t>(name.count),
                    words.begin() + static_cast<std::ptrdiff_t>(p));
}

// (symbol, words of the name) of the first unit named at p.
std::optional<std::pair<std::string_view, std::size_t>> unitAt(Words words, std::size_t p) {
  // Units are tried in table order and the first match wins. A longer name must therefore come
  // before any unit whose name is its first word.
  for (const Unit& unit : kUnits) {
    for (std::size_t n = 0; n < unit.count; ++n) {
      if (namedAt(words, p, unit.names[n])) return std::pair{unit.symbol, unit.names[n].count};
    }
  }
  return std::nullopt;
}

bool allLexiconOrScale(Words words) {
  return std::all_of(words.begin(), words.end(), cardinal::is_hi_number_word);
}

std::optional<std::pair<std::string, std::size_t>> dimension(Words words, std::size_t s) {
  const std::size_t limit = std::min(s + kDimensionReach, words.size());
  // k starts at s+1, so the first side has at least one word. When one बाई fails, a later one
  // within reach is still tried.
  for (std::size_t k = s + 1; k < limit; ++k) {
    if (words[k] != kBy) continue;
    const Words a = words.subspan(s, k - s);
    // Digit words or modifiers on the first side make only this बाई fail, not the whole scan.
    if (!allLexiconOrScale(a)) continue;
    const std::optional<std::int64_t> first = cardinal::words_to_number(a);
    // The second side is not bound by kDimensionReach.
    std::size_t end = k + 1;
    while (end < words.size() && cardinal::is_hi_number_word(words[end])) ++end;
    if (!first || end == k + 1) continue;
    const std::optional<std::int64_t> second = cardinal::words_to_number(words.subspan(k + 1, end - k - 1));
    if (!second) continue;
    std::string written = cardinal::to_devanagari(*first) + "x" + cardinal::to_devanagari(*second);
    // A unit name right after the second number is optional; if present, its words are added to
    // those taken.
    if (const auto unit = unitAt(words, end)) {
      written += " " + std::string(unit->first);
      end += unit->second;
    }
    return std::pair{written, end - s};
  }
  return std::nullopt;
}

// The shortest decimal text that reads back as the same double, without
// trailing zeros or point, in Devanagari digits.
std::string writtenValue(double value) {
  // Whole values below 9.2e18 fit in int64 and go through to_devanagari, so 7.0 is written ७.
  if (value == std::trunc(value) && std::fabs(value) < 9.2e18) {
    return cardinal::to_devanagari(static_cast<std::int64_t>(value));
  }
  // Fixed format prints every integer digit of a double (up to 309 for the largest), so 400 bytes
  // hold any value. A failed conversion leaves the text empty.
  std::array<char, 400> buffer{};
  const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
  std::string text(buffer.data(), ec == std::errc() ? end : buffer.data());
  // Zeros are trimmed only after a point, so a whole value too large for the first branch keeps
  // its zeros.
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  return cardinal::to_devanagari_str(text);
}

// The amount before a unit name: a decimal, a modifier with its quarter or
// half, or plain number words.
std::optional<std::string> quantity(Words amount) {
  // decimalAmount is tried first; after that, every word must be a number word.
  if (std::optional<std::string> decimal = decimalAmount(amount)) return decimal;
  if (amount.empty() || !std::all_of(amount.begin(), amount.end(), cardinal::is_number_word)) return std::nullopt;
  const std::string_view first = amount.front();
  if (!cardinal::is_modifier(first)) {
    const std::optional<std::int64_t> value = cardinal::words_to_number(amount);
    if (!value) return std::nullopt;
    return cardinal::to_devanagari(*value);
  }
  // A lone modifier reads only for डेढ़ and ढाई.
  if (amount.size() == 1) {
    if (first == "डेढ़") return "१.५";
    if (first == "ढाई") return "२.५";
    return std::nullopt;
  }
  const Words rest = amount.subspan(1);
  const std::optional<std::int64_t> n = cardinal::words_to_number(rest);
  if (!n) return std::nullopt;
  // With a scale word, the modifier's fraction is taken of the lowest scale. For साढ़े, a rest
  // reading 300 with lowest scale 100 gives 350. Without a scale, 0.5 is added, so a rest reading
  // 3 gives ३.५.
  const bool scaled = std::any_of(rest.begin(), rest.end(), [](std::string_view w) { return cardinal::scale_value(w); });
  const std::int64_t lowest = cardinal::find_lowest_scale(rest);
  const auto value = static_cast<double>(*n);
  if (first == "साढ़े") return writtenValue(value + (scaled ? static_cast<double>(lowest) / 2 : 0.5));
  if (first == "सवा") return writtenValue(value + (scaled ? static_cast<double>(lowest) / 4 : 0.25));
  // The whole-number modifiers keep integer arithmetic: the half of a bare
  // "डेढ़ दो" vanishes.
  if (first == "डेढ़" || first == "ढाई") {
    const std::int64_t c = scaled ? lowest : 1;
    // Take a rest reading 2000 with lowest scale 1000: डेढ़ adds 500 and ढाई adds 1500. Without a
    // scale, डेढ़ adds 0 and ढाई adds 1.
    const std::int64_t added = first == "डेढ़" ? (scaled ? lowest / 2 : 0) : c + c / 2;
    std::int64_t sum;
    // A sum that leaves int64 reads as no amount.
    if (__builtin_add_overflow(*n, added, &sum)) return std::nullopt;
    return cardinal::to_devanagari(sum);
  }
  // The remaining modifiers take away a quarter: a rest reading 300 with lowest scale 100 gives
  // 275.
  return writtenValue(value - (scaled ? static_cast<double>(lowest) / 4 : 0.25));
}

// Looks for unit names from s+1 within kQuantityReach. At the first position and table entry whose
// amount, words s to u, reads, it writes the amount and symbol and takes the words through the
// name.
std::optional<std::pair<std::string, std::size_t>> withUnit(Words words, std::size_t s) {
  const std::size_t limit = std::min(s + kQuantityReach, words.size());
  for (std::size_t u = s + 1; u < limit; ++u) {
    for (const Unit& unit : kUnits) {
      for (std::size_t n = 0; n < unit.count; ++n) {
        if (!namedAt(words, u, unit.names[n])) continue;
        if (const std::optional<std::string> amount = quantity(words.subspan(s, u - s))) {
          return std::pair{*amount + " " + std::string(unit.symbol), u + unit.names[n].count - s};
        }
      }
    }
  }
  return std::nullopt;
}

}  // namespace

std::string process(std::string_view text) {
  const std::vector<std::string_view> list = unicode::splitWhiteSpace(text);
  if (list.empty()) return std::string(text);
  const Words words(list);
  std::vector<std::string> pieces;
  std::size_t s = 0;
  while (s < words.size()) {
    // dimension goes first, because withUnit on "<a> बाई <b> <unit>" would have बाई inside its
    // amount.
    std::optional<std::pair<std::string, std::size_t>> match = dimension(words, s);
    if (!match) match = withUnit(words, s);
    if (!match) {
      pieces.emplace_back(words[s]);
      ++s;
      continue;
    }
    pieces.push_back(std::move(match->first));
    s += match->second;
  }
  return joinPieces(pieces);
}

}  // namespace textnorm::itn::hi::measure

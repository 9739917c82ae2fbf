/*
 * Rewrites spoken fractions in Devanagari digits. It handles the standalone half and quarter
 * words, "<n> चौथाई/तिहाई", mixed numbers "<whole> सही <a> बटा <b>", plain "<a> बटा <b>", ढाई and
 * डेढ़, and the quarter modifiers with or without a number after them. process tries these in that
 * order at each word and copies any word that no rule takes. ढाई, डेढ़ and the modifiers stay as
 * words when a time word or a scale run follows.
 */
#include "textnorm/src/itn/hi/PassText.h"
#include "textnorm/src/itn/hi/Passes.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <algorithm>
#include <array>
#include <vector>

namespace textnorm::itn::hi::fraction {

namespace {

using cardinal::is_number_word;
using cardinal::to_devanagari;

constexpr std::string_view kDivision = "बटा";
constexpr std::string_view kMixedJoiner = "सही";

// Both scans look at most this many words from their start.
constexpr std::size_t kScanWords = 12;

// A word from this list after a fraction word marks a clock time, not a fraction.
constexpr std::array<std::string_view, 5> kTimeContext{"बजे", "बजकर", "बजके", "घंटा", "घंटे"};

// Returns the position just past the run of number words (lexicon, scale or modifier) starting at
// from, or from itself when there is no such run.
std::size_t numberRunEnd(Words words, std::size_t from) {
  while (from < words.size() && is_number_word(words[from])) ++from;
  return from;
}

// Works like numberRunEnd but tests with is_hi_number_word. The modifier rule uses it to read the
// number after the modifier.
std::size_t lexiconOrScaleRunEnd(Words words, std::size_t from) {
  while (from < words.size() && cardinal::is_hi_number_word(words[from])) ++from;
  return from;
}

struct QuarterModifier {
  std::string_view word;
  std::string_view bare;    // with nothing to add to
  std::string_view suffix;  // after a whole number
  // This is subtracted before the suffix is added: पौने with a run reading 3 writes २ ३/४.
  std::int64_t less;        // taken from the whole number first
};

constexpr std::array<QuarterModifier, 5> kQuarterModifiers{{
    {"सवा", "१/४", " १/४", 0},
    {"साढ़े", "१/२", " १/२", 0},
    {"पौन", "३/४", " ३/४", 1},
    {"पौना", "३/४", " ३/४", 1},
    {"पौने", "३/४", " ३/४", 1},
}};

// The mixed number "<whole> सही <fraction>" at `o`: (text, words taken).
std::optional<std::pair<std::string, std::size_t>> mixedNumber(Words words, std::size_t o) {
  // The joiner must come within kScanWords words, with only number words before it. The fraction
  // after it is scanned from its own start.
  const std::size_t limit = std::min(o + kScanWords, words.size());
  for (std::size_t k = o; k < limit; ++k) {
    if (words[k] == kMixedJoiner) {
      // A joiner at o has no whole number before it.
      if (k == o) return std::nullopt;
      const std::optional<std::int64_t> whole = cardinal::words_to_number(words.subspan(o, k - o));
      if (!whole) return std::nullopt;
      const auto part = try_parse_bata_fraction(words, k + 1);
      if (!part) return std::nullopt;
      // The words taken are the whole, the joiner and the fraction. A two-word whole and a
      // three-word fraction give k = o+2, so 2+1+3 = 6 words.
      return std::pair{to_devanagari(*whole) + " " + part->first, k + 1 + part->second - o};
    }
    if (!is_number_word(words[k])) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

// Checks for an exact match against kTimeContext.
bool is_non_fraction_context(std::string_view word) {
  return std::find(kTimeContext.begin(), kTimeContext.end(), word) != kTimeContext.end();
}

// Looks only within the run of number words starting at from; the first non-number word ends the
// search.
bool has_scale_word(Words words, std::size_t from) {
  for (std::size_t k = from; k < words.size() && is_number_word(words[k]); ++k) {
    if (cardinal::scale_value(words[k])) return true;
  }
  return false;
}

std::optional<std::pair<std::string, std::size_t>> try_parse_bata_fraction(Words words, std::size_t start) {
  // The division word must come within kScanWords of start, with only number words before it. The
  // denominator run after it has no such bound.
  const std::size_t limit = std::min(start + kScanWords, words.size());
  std::size_t division = limit;
  for (std::size_t k = start; k < limit; ++k) {
    if (words[k] == kDivision) {
      division = k;
      break;
    }
    if (!is_number_word(words[k])) return std::nullopt;
  }
  // division == limit means no division word was found in reach; division == start means there is
  // no numerator.
  if (division == limit || division == start) return std::nullopt;
  const std::optional<std::int64_t> numerator = cardinal::words_to_number(words.subspan(start, division - start));
  if (!numerator) return std::nullopt;
  const std::size_t end = numberRunEnd(words, division + 1);
  // If no number word follows the division word, there is no denominator.
  if (end == division + 1) return std::nullopt;
  const std::optional<std::int64_t> denominator =
      cardinal::words_to_number(words.subspan(division + 1, end - division - 1));
  if (!denominator) return std::nullopt;
  // The words taken run from start through the denominator. For example, one numerator word, the
  // division word and one denominator word give 3.
  return std::pair{to_devanagari(*numerator) + "/" + to_devanagari(*denominator), end - start};
}

std::string process(std::string_view text) {
  const std::vector<std::string_view> list = unicode::splitWhiteSpace(text);
  if (list.empty()) return std::string(text);
  const Words words(list);
  std::vector<std::string> pieces;
  std::size_t o = 0;
  while (o < words.size()) {
    const std::string_view word = words[o];
    const bool hasNext = o + 1 < words.size();
    // These two words become a fraction on their own, with no number needed.
    if (word == "आधा" || word == "पाव") {
      pieces.emplace_back(word == "आधा" ? "१/२" : "१/४");
      ++o;
      continue;
    }
    if (hasNext) {
      if (const std::optional<std::int64_t> n = cardinal::word_to_value(word)) {
        // A single lexicon word (0 to 99) before चौथाई or तिहाई becomes n/4 or n/3, and both words
        // are taken.
        if (words[o + 1] == "चौथाई" || words[o + 1] == "तिहाई") {
          pieces.push_back(to_devanagari(*n) + (words[o + 1] == "चौथाई" ? "/४" : "/३"));
          o += 2;
          continue;
        }
      }
    }
    // Both fraction scans run before the ढाई/डेढ़ and modifier rules. Modifiers are number words,
    // so one that opens a "<a> बटा <b>" run can be read as part of the numerator.
    if (const auto mixed = mixedNumber(words, o)) {
      pieces.push_back(mixed->first);
      o += mixed->second;
      continue;
    }
    if (const auto simple = try_parse_bata_fraction(words, o)) {
      pieces.push_back(simple->first);
      o += simple->second;
      continue;
    }
    if (word == "ढाई" || word == "डेढ़") {
      // "ढाई सौ" is a number for the cardinal pass, "ढाई बजे" a clock time.
      const bool leftAlone = hasNext && (is_number_word(words[o + 1]) || is_non_fraction_context(words[o + 1]));
      pieces.emplace_back(leftAlone ? word : (word == "ढाई" ? "२ १/२" : "१ १/२"));
      ++o;
      continue;
    }
    const auto modifier = std::find_if(kQuarterModifiers.begin(), kQuarterModifiers.end(),
                                       [&](const QuarterModifier& m) { return m.word == word; });
    if (modifier != kQuarterModifiers.end()) {
      // The modifier is left as it stands when a scale word is in the run that follows (as in सवा
      // सौ) or when a time word comes right after it.
      if (hasNext && (has_scale_word(words, o + 1) || is_non_fraction_context(words[o + 1]))) {
        pieces.emplace_back(word);
        ++o;
        continue;
      }
      // end stays at o+1 when the next word fails is_hi_number_word.
      const std::size_t end = lexiconOrScaleRunEnd(words, o + 1);
      // "साढ़े दस बजे" is a clock time too, with its number between.
      if (end > o + 1 && end < words.size() && is_non_fraction_context(words[end])) {
        pieces.emplace_back(word);
        ++o;
        continue;
      }
      const std::optional<std::int64_t> n =
          end > o + 1 ? cardinal::words_to_number(words.subspan(o + 1, end - o - 1)) : std::nullopt;
      if (n) {
        // सवा with a run reading 5 writes ५ १/४; the पौन forms first subtract less from the
        // number.
        pieces.push_back(to_devanagari(*n - modifier->less) + std::string(modifier->suffix));
        o = end;
      } else {
        // When no readable number follows, only the modifier is taken, and it becomes its bare
        // fraction.
        pieces.emplace_back(modifier->bare);
        ++o;
      }
      continue;
    }
    pieces.emplace_back(word);
    ++o;
  }
  return joinPieces(pieces);
}

}  // namespace textnorm::itn::hi::fraction

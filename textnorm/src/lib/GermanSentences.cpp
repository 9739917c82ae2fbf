#include "textnorm/src/lib/GermanSentences.h"

#include "textnorm/src/lib/SentenceEnds.h"
#include "textnorm/src/text/TextEdits.h"
#include "textnorm/src/tn/SpokenReadBack.h"
#include "textnorm/src/tn/de/SentenceWords.h"
#include "textnorm/src/tn/de/Taggers.h"
#include "textnorm/src/unicode/CaseMapping.h"

#include <algorithm>
#include <array>

namespace textnorm::lib {

namespace {

namespace de = tn::de;

constexpr std::uint8_t kTimeScore = 85;
constexpr std::uint8_t kDecimalScore = 73;

// Months, written out or cut short, after a day's number and its point.
constexpr auto kMonths = std::to_array<std::string_view>({
    "januar", "jan",  "februar", "feb", "maerz", "märz", "mär", "april", "apr",      "mai",  "juni", "jun", "juli",
    "jul",    "august", "aug",   "september", "sep", "sept", "oktober", "okt", "november", "nov", "dezember", "dez"});

// An opening bracket stands before an ordinal as its article would: no
// sentence ends right after it ("(5. Platz)").
constexpr std::string_view kOpeningBracket = "(";

// Words after which a number with points is a version ("Version 3.2.1").
constexpr auto kVersionWords = std::to_array<std::string_view>({"version", "versionen", "release", "update"});

// Words after which an hour, a point and two-digit minutes are a time ("um
// 8.30"), unless a noun follows.
constexpr auto kClockWords = std::to_array<std::string_view>({"um", "gegen"});

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Digits, maybe with points between them ("3", "24.12", "1.000").
bool isWrittenNumber(std::string_view text) {
  return !text.empty() && isDigit(text.front()) && isDigit(text.back()) &&
         std::all_of(text.begin(), text.end(), [](char c) { return isDigit(c) || c == '.'; });
}

// "24.12": a day and a month, but for the point that closes the month.
bool isDayMonth(std::string_view text) { return de::date::parse_day_month(std::string(text) + ".").has_value(); }

// The first character of `word` in capitals ("Platz", "Über").
bool startsWithCapital(std::string_view word) {
  const auto lead = static_cast<unsigned char>(word.front());
  const std::size_t length = std::min<std::size_t>(lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4, word.size());
  const std::string_view first = word.substr(0, length);
  return unicode::toLowerFull(first) != first;
}

bool isLetterWord(std::string_view word) {
  const auto lead = static_cast<unsigned char>(word.front());
  return lead >= 0x80 || (lead >= 'a' && lead <= 'z') || (lead >= 'A' && lead <= 'Z');
}

// Whether the point at `k`, right after a written number, closes its
// sentence: at the end of the text, and before a capital word that begins
// sentences or that no article or preposition before the number binds to
// it; not before a month ("am 3. Mai"), a word in small letters ("der 3.
// und 4.") or a noun the words before the number make its ordinal ("der 3.
// Platz").
bool pointClosesSentence(const std::vector<Pretoken>& tokens, std::size_t k) {
  if (k + 1 == tokens.size()) return true;
  const std::string_view next = tokens[k + 1].text;
  const std::string lowerNext = unicode::toLowerFull(next);
  if (edit::isListedInAnyCase(kMonths, lowerNext)) return false;
  if (!startsWithCapital(next)) return false;
  if (edit::isListedInAnyCase(de::kSentenceStarts, lowerNext)) return true;
  if (k < 2) return true;
  const std::string_view previous = tokens[k - 2].text;
  return previous != kOpeningBracket && !edit::isListedInAnyCase(de::kBeforeOrdinal, unicode::toLowerFull(previous));
}

std::vector<TokenRole> germanRoles(const std::vector<Pretoken>& tokens) {
  std::vector<TokenRole> roles = sentence_roles(tokens);
  for (std::size_t k = 1; k < tokens.size(); ++k) {
    if (tokens[k].text != "." || !tokens[k].separator.empty() || !isWrittenNumber(tokens[k - 1].text)) continue;
    // A closing quote or bracket glued after the point, or a number or a
    // mark after it: as after any other word.
    if (k + 1 < tokens.size() && (tokens[k + 1].separator.empty() || !isLetterWord(tokens[k + 1].text))) continue;
    roles[k] = pointClosesSentence(tokens, k) ? TokenRole::sentenceEnd : TokenRole::word;
  }
  return roles;
}

// Read beside the chain, so checked as its answers are (tn/SpokenReadBack.h).
bool saysItsNumbers(std::string_view span, std::string_view spoken) {
  return tn::saysNumbersOf(span, spoken, tn::de::read_back_forms());
}

std::optional<std::pair<std::string, std::uint8_t>> parseGerman(Chain chain, std::string_view span,
                                                                std::span<const Pretoken> before,
                                                                std::span<const Pretoken> after) {
  if (!span.empty() && isDigit(span.front())) {
    const std::string previous = before.empty() ? std::string() : unicode::toLowerFull(before.back().text);
    if (edit::isListedInAnyCase(kVersionWords, previous)) {
      if (std::optional<std::string> version = de::decimal::read_points(span); version && saysItsNumbers(span, *version)) {
        return std::pair{*version, kDecimalScore};
      }
    }
    // "am 24.12.": the point after the month is the date's own, so the date
    // is read with it (the driver asks the span taking it in next) and the
    // sentence's stop, where it is one, stays.
    if (isDayMonth(span) && !after.empty() && after.front().text == "." && after.front().separator.empty()) {
      return std::nullopt;
    }
    // Not before a noun the number counts: "um 0.25 Prozentpunkte", "um
    // 1.20 Meter".
    const bool beforeNoun = !after.empty() && isLetterWord(after.front().text) && startsWithCapital(after.front().text);
    if (edit::isListedInAnyCase(kClockWords, previous) && !beforeNoun) {
      if (std::optional<std::string> time = de::time::parse_dotted(span); time && saysItsNumbers(span, *time)) {
        return std::pair{*time, kTimeScore};
      }
    }
  }
  return parse_span(chain, span);
}

}  // namespace

const SentenceContext& german_sentence_context() {
  static constexpr SentenceContext kContext{germanRoles, parseGerman};
  return kContext;
}

}  // namespace textnorm::lib

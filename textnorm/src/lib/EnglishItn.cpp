#include "textnorm/src/lib/EnglishItn.h"

#include "textnorm/src/custom_rules/CustomRules.h"
#include "textnorm/src/itn/en/ReadBack.h"
#include "textnorm/src/itn/en/SpanEvidence.h"
#include "textnorm/src/itn/en/Taggers.h"
#include "textnorm/src/itn/en/WordsKept.h"
#include "textnorm/src/lib/Pretokenize.h"
#include "textnorm/src/lib/TaggerChain.h"
#include "textnorm/src/unicode/CaseMapping.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

namespace textnorm::lib {

namespace {

namespace en = textnorm::itn::en;
using Kind = en::read_back::Kind;

constexpr std::size_t kDefaultMaxSpan = 16;

// A tagger and the class of what it writes, by which its written numbers
// are read back; nothing for the rows that write no number (custom rules
// say what the user wants written).
struct Row {
  Tagger parse;
  std::optional<Kind> kind;
};

// The single-expression chain, in the order its taggers are asked. A whole
// expression said in halves ("twenty twenty") is a year.
constexpr std::array<Row, 13> kExpressionChain{{
    {custom_rules::parse, std::nullopt},
    {en::whitelist::parse, std::nullopt},
    {en::punctuation::parse, std::nullopt},
    {en::word::parse, Kind::cardinal},
    {en::time::parse, Kind::time},
    {en::date::parse, Kind::date},
    {en::money::parse, Kind::money},
    {en::measure::parse, Kind::measure},
    {en::decimal::parse, Kind::decimal},
    {en::telephone::parse, Kind::telephone},
    {en::electronic::parse, Kind::electronic},
    {en::ordinal::parse, Kind::ordinal},
    {en::cardinal::parse, Kind::year},
}};

// Whether `answer`, written for `spoken` by a row of `kind`, reads back.
bool readsBack(std::string_view spoken, std::string_view answer, const std::optional<Kind>& kind) {
  return !kind || en::read_back::reads_back(spoken, answer, *kind);
}

// The first answer of `rows` for the expression `s` that reads back, the
// row of `skipped` left out.
std::optional<std::string> firstReadingBack(std::span<const Row> rows, std::string_view s, Tagger skipped) {
  for (const Row& row : rows) {
    if (row.parse == skipped) continue;
    std::optional<std::string> answer = row.parse(s);
    if (answer && readsBack(s, *answer, row.kind)) return answer;
  }
  return std::nullopt;
}

// The taggers asked with the trimmed expression before the digit-group
// reading of numbers.
constexpr std::array<Row, 5> kDigitGroupChain{{
    {custom_rules::parse, std::nullopt},
    {en::whitelist::parse, std::nullopt},
    {en::punctuation::parse, std::nullopt},
    {en::word::parse, Kind::cardinal},
    {en::cardinal::parse_aviation, Kind::digitGroups},
}};

// Exactly the word "second" in any ASCII case.
bool isSecond(std::string_view text) {
  if (text.size() != 6) return false;
  for (std::size_t i = 0; i < 6; ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != "second"[i]) return false;
  }
  return true;
}

// A span chain row: its tagger, its score, the class of what it writes and
// whether it is asked for a span of these options.
struct SpanRow {
  Tagger parse;
  std::uint8_t score;
  std::optional<Kind> kind;
  enum class When { always, digitByDigit, wholeNumbers, notKeptSecond } when;
};

// Money and measure come before date and time here; the word tagger reads
// whole expressions only, the telephone row only spans that are a
// telephone number and nothing else, and the electronic row leaves the
// words before an e-mail address to the rows that read them. The scores would break ties between
// equally long spans, which the longest-first search never has.
constexpr std::array<SpanRow, 13> kSpanChain{{
    {custom_rules::parse, 110, Kind::phrase, SpanRow::When::always},
    {en::whitelist::parse_in_sentence, 100, Kind::phrase, SpanRow::When::always},
    {en::punctuation::parse, 98, std::nullopt, SpanRow::When::always},
    {en::money::parse, 95, Kind::money, SpanRow::When::always},
    {en::measure::parse, 90, Kind::measure, SpanRow::When::always},
    {en::cardinal::parse_aviation, 89, Kind::digitGroups, SpanRow::When::digitByDigit},
    {en::date::parse, 88, Kind::date, SpanRow::When::always},
    {en::time::parse, 85, Kind::time, SpanRow::When::always},
    {en::electronic::parse_address_first, 82, Kind::electronic, SpanRow::When::always},
    {en::telephone::parse_in_sentence, 81, Kind::telephone, SpanRow::When::always},
    {en::decimal::parse, 80, Kind::decimal, SpanRow::When::always},
    {en::ordinal::parse, 75, Kind::ordinal, SpanRow::When::notKeptSecond},
    {en::cardinal::parse, 70, Kind::cardinal, SpanRow::When::wholeNumbers},
}};

// The cardinal reader reads at most this many words of a span: longer spans
// are left to the taggers that know what they count, unless they are number
// words and nothing else. Digits said one by one are read whole whatever
// their number ("nine oh two one oh"): cut after four, they would write a
// number nobody said.
constexpr std::size_t kCardinalSpanWords = 4;

// `onlyNumbers`: the span holds number words and nothing else ("sixty
// seven thousand two hundred and eighty five"), a number said whole, which
// is read whole however long, as the read-back keeps it to what was said.
bool asks(const SpanRow& row, std::string_view span, bool onlyNumbers, bool digitByDigit, bool keepSecond) {
  switch (row.when) {
    case SpanRow::When::always: return true;
    case SpanRow::When::digitByDigit: return digitByDigit;
    case SpanRow::When::wholeNumbers:
      return !digitByDigit && (onlyNumbers || unicode::countWords(span) <= kCardinalSpanWords ||
                               en::cardinal::spoken_digits(span).has_value());
    case SpanRow::When::notKeptSecond:
      return !(keepSecond && unicode::countWords(span) == 1 && isSecond(unicode::trim(span)));
  }
  return false;
}

}  // namespace

std::string normalize_inner(std::string_view text, bool keep_second) {
  const std::string_view s = unicode::trim(text);
  const Tagger skipped = keep_second && isSecond(s) ? en::ordinal::parse : nullptr;
  if (std::optional<std::string> answer = firstReadingBack(kExpressionChain, s, skipped)) return std::move(*answer);
  return std::string(s);
}

std::string normalize(std::string_view text) { return normalize_inner(text, false); }

std::string normalize_with_options(std::string_view text, const NormalizeOptions& options) {
  if (!options.digit_by_digit) return normalize_inner(text, options.keep_second);
  const std::string_view s = unicode::trim(text);
  if (std::optional<std::string> answer = firstReadingBack(kDigitGroupChain, s, nullptr)) return std::move(*answer);
  return normalize_inner(s, options.keep_second);
}

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The lengths of telephone numbers: local, with the area code, with the
// trunk prefix as well.
constexpr std::array<std::size_t, 3> kTelephoneLengths{7, 10, 11};

// Whether a number reader writes the number words `span` as a clock time
// or a count that reads back ("seven eleven" 7:11).
bool saysANumber(std::string_view span) {
  const std::optional<std::string> time = en::time::parse(span);
  if (time && en::read_back::reads_back(span, *time, Kind::time)) return true;
  const std::optional<std::string> count = en::cardinal::parse(span);
  return count && en::read_back::reads_back(span, *count, Kind::cardinal);
}

// Whether a number said in [start, end) of `lower` is cued as a year: a
// word before it says so, and it counts no noun after it.
bool yearCued(std::span<const std::string> lower, std::size_t start, std::size_t end) {
  return en::evidence::year_is_cued(lower, start) && !en::evidence::counts_the_noun_after(lower, start, end);
}

// Whether the answer of `row` for the span [start, end) of `lower` (the
// sentence's tokens, lower case) may stand: the words around the span give
// the evidence that a code, a year or a fixed phrase needs.
bool evidenced(const SpanRow& row, std::string_view span, std::string_view answer, std::span<const std::string> lower,
               std::size_t start, std::size_t end, const en::evidence::NumberRuns& runs) {
  // A fixed phrase or a custom rule of number words that also say a time or
  // a count ("seven eleven") is the thing it names only where the words
  // show one ("the seven eleven"); "at seven eleven" is a time.
  if (row.parse == custom_rules::parse || row.parse == en::whitelist::parse_in_sentence) {
    return !runs.only_numbers(start, end) || !saysANumber(span) || en::evidence::phrase_is_named(lower, start, end);
  }
  if (row.parse == en::cardinal::parse && en::cardinal::spoken_digits(span)) {
    return en::evidence::digits_are_a_code(lower, start, end);
  }
  if (row.parse == en::telephone::parse_in_sentence) {
    // A telephone number is one a word asks for ("call me at", "my number
    // is") or one with a country code, and it has the length of one (seven
    // digits, ten, eleven with the trunk prefix). Other digits said one by
    // one are a code, which the cardinal row writes whole.
    const std::size_t digits = static_cast<std::size_t>(std::count_if(answer.begin(), answer.end(), isDigit));
    const bool telephoneLength =
        std::find(kTelephoneLengths.begin(), kTelephoneLengths.end(), digits) != kTelephoneLengths.end();
    return answer.starts_with('+') || (telephoneLength && en::evidence::number_is_named(lower, start));
  }
  const bool digitsOnly = std::all_of(answer.begin(), answer.end(), isDigit);
  // Halves that read back only as a year ("eighty seven eighty eight") are
  // one only up to the present century.
  const bool readAsYear = row.parse == en::date::parse || (row.parse == en::cardinal::parse && yearCued(lower, start, end));
  const bool yearOnly = readAsYear && digitsOnly && !en::read_back::reads_back(span, answer, Kind::cardinal);
  if (yearOnly && !en::evidence::is_year_of_halves(answer)) return false;
  if (row.parse == en::date::parse && digitsOnly) {
    const std::vector<std::string_view> words(lower.begin() + static_cast<std::ptrdiff_t>(start),
                                              lower.begin() + static_cast<std::ptrdiff_t>(end));
    return yearCued(lower, start, end) || en::evidence::said_as_a_year(words);
  }
  if (row.parse == en::ordinal::parse) return !en::evidence::second_is_a_unit(lower, start, end);
  return true;
}

// The class the answer of `row` is read back as: a number said in halves
// after a word that cues a year is one ("in twenty twenty"), and after a
// word that names a code it is said in groups ("flight one twenty five").
std::optional<Kind> classOf(const SpanRow& row, std::span<const std::string> lower, std::size_t start,
                            std::size_t end) {
  if (row.parse != en::cardinal::parse) return row.kind;
  if (yearCued(lower, start, end)) return Kind::year;
  if (en::evidence::code_is_named(lower, start)) return Kind::digitGroups;
  return row.kind;
}

}  // namespace

std::string normalize_sentence_inner(std::string_view text, std::size_t max_span, bool digit_by_digit,
                                     bool keep_second) {
  const std::string_view trimmed = unicode::trim(text);
  if (trimmed.empty()) return {};
  const std::vector<Pretoken> tokens = pretokenize(trimmed);
  std::vector<std::string> texts;
  std::vector<std::string> lower;
  texts.reserve(tokens.size());
  lower.reserve(tokens.size());
  for (const Pretoken& token : tokens) {
    texts.push_back(token.text);
    lower.push_back(unicode::toLowerFull(token.text));
  }
  // The words kept as spoken ("just a second", "that one", "at first") are
  // in no span.
  const std::vector<bool> kept = en::words_kept_as_spoken(texts);
  const en::evidence::NumberRuns runs(lower);
  const ContextSpanParser parser = [&](std::string_view span, std::span<const Pretoken> before,
                                       std::span<const Pretoken> after)
      -> std::optional<std::pair<std::string, std::uint8_t>> {
    const std::size_t start = before.size();
    const std::size_t end = tokens.size() - after.size();
    for (std::size_t i = start; i < end; ++i) {
      if (kept[i]) return std::nullopt;
    }
    if (runs.cuts(start, end) || !en::evidence::letter_o_is_zero(texts, start, end)) return std::nullopt;
    const bool onlyNumbers = runs.only_numbers(start, end);
    const std::string_view following = after.empty() ? std::string_view() : std::string_view(after.front().text);
    for (const SpanRow& row : kSpanChain) {
      if (!asks(row, span, onlyNumbers, digit_by_digit, keep_second)) continue;
      // A bare "ten thirty" is a time only where the words around it say so.
      std::optional<std::string> answer =
          row.parse == en::time::parse ? en::time::parse_in_sentence(span, following) : row.parse(span);
      if (!answer || !readsBack(span, *answer, classOf(row, lower, start, end))) continue;
      if (en::evidence::writes_half_a_number(*answer)) continue;
      if (!evidenced(row, span, *answer, lower, start, end, runs)) continue;
      return std::pair{std::move(*answer), row.score};
    }
    return std::nullopt;
  };
  return normalize_tokens_in_context(tokens, std::vector<TokenRole>(tokens.size(), TokenRole::word), max_span,
                                     parser);
}

std::string normalize_sentence(std::string_view text) {
  return normalize_sentence_inner(text, kDefaultMaxSpan, false, false);
}

std::string normalize_sentence_with_options(std::string_view text, const NormalizeOptions& options) {
  return normalize_sentence_inner(text, options.max_span.value_or(kDefaultMaxSpan), options.digit_by_digit,
                                  options.keep_second);
}

}  // namespace textnorm::lib

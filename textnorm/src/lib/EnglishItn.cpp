#include "textnorm/src/lib/EnglishItn.h"

#include "textnorm/src/custom_rules/CustomRules.h"
#include "textnorm/src/itn/en/Taggers.h"
#include "textnorm/src/itn/en/WordsKept.h"
#include "textnorm/src/lib/Pretokenize.h"
#include "textnorm/src/lib/TaggerChain.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <array>
#include <cstdint>

namespace textnorm::lib {

namespace {

namespace en = textnorm::itn::en;


constexpr std::size_t kDefaultMaxSpan = 16;

// The single-expression chain, in the order its taggers are asked.
constexpr std::array<Tagger, 13> kExpressionChain{
    custom_rules::parse, en::whitelist::parse, en::punctuation::parse, en::word::parse,
    en::time::parse,     en::date::parse,      en::money::parse,       en::measure::parse,
    en::decimal::parse,  en::telephone::parse, en::electronic::parse,  en::ordinal::parse,
    en::cardinal::parse,
};

// The taggers asked with the trimmed expression before the digit-group
// reading of numbers.
constexpr std::array<Tagger, 5> kDigitGroupChain{
    custom_rules::parse, en::whitelist::parse, en::punctuation::parse, en::word::parse, en::cardinal::parse_aviation,
};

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

// A span chain row: its tagger, its score, and whether it is asked for a
// span of these options.
struct SpanRow {
  Tagger parse;
  std::uint8_t score;
  enum class When { always, digitByDigit, wholeNumbers, notKeptSecond } when;
};

// Money and measure come before date and time here; the word tagger reads
// whole expressions only, the telephone row only spans that are a
// telephone number and nothing else, and the electronic row leaves the
// words before an e-mail address to the rows that read them. The scores would break ties between
// equally long spans, which the longest-first search never has.
constexpr std::array<SpanRow, 13> kSpanChain{{
    {custom_rules::parse, 110, SpanRow::When::always},
    {en::whitelist::parse, 100, SpanRow::When::always},
    {en::punctuation::parse, 98, SpanRow::When::always},
    {en::money::parse, 95, SpanRow::When::always},
    {en::measure::parse, 90, SpanRow::When::always},
    {en::cardinal::parse_aviation, 89, SpanRow::When::digitByDigit},
    {en::date::parse, 88, SpanRow::When::always},
    {en::time::parse, 85, SpanRow::When::always},
    {en::electronic::parse_address_first, 82, SpanRow::When::always},
    {en::telephone::parse_in_sentence, 81, SpanRow::When::always},
    {en::decimal::parse, 80, SpanRow::When::always},
    {en::ordinal::parse, 75, SpanRow::When::notKeptSecond},
    {en::cardinal::parse, 70, SpanRow::When::wholeNumbers},
}};

// The cardinal reader reads at most this many words of a span: longer runs
// of number words are left to the taggers that know what they count. Digits
// said one by one are read whole whatever their number ("nine oh two one
// oh"): cut after four, they would write a number nobody said.
constexpr std::size_t kCardinalSpanWords = 4;

bool asks(const SpanRow& row, std::string_view span, bool digitByDigit, bool keepSecond) {
  switch (row.when) {
    case SpanRow::When::always: return true;
    case SpanRow::When::digitByDigit: return digitByDigit;
    case SpanRow::When::wholeNumbers:
      return !digitByDigit &&
             (unicode::countWords(span) <= kCardinalSpanWords || en::cardinal::spoken_digits(span).has_value());
    case SpanRow::When::notKeptSecond:
      return !(keepSecond && unicode::countWords(span) == 1 && isSecond(unicode::trim(span)));
  }
  return false;
}

}  // namespace

std::string normalize_inner(std::string_view text, bool keep_second) {
  const std::string_view s = unicode::trim(text);
  const bool skipOrdinal = keep_second && isSecond(s);
  for (Tagger tagger : kExpressionChain) {
    if (skipOrdinal && tagger == en::ordinal::parse) continue;
    if (std::optional<std::string> answer = tagger(s)) return std::move(*answer);
  }
  return std::string(s);
}

std::string normalize(std::string_view text) { return normalize_inner(text, false); }

std::string normalize_with_options(std::string_view text, const NormalizeOptions& options) {
  if (!options.digit_by_digit) return normalize_inner(text, options.keep_second);
  const std::string_view s = unicode::trim(text);
  if (std::optional<std::string> answer = first_answer(kDigitGroupChain, s)) return std::move(*answer);
  return normalize_inner(s, options.keep_second);
}

std::string normalize_sentence_inner(std::string_view text, std::size_t max_span, bool digit_by_digit,
                                     bool keep_second) {
  const std::string_view trimmed = unicode::trim(text);
  if (trimmed.empty()) return {};
  const FollowedSpanParser parser = [digit_by_digit, keep_second](std::string_view span, std::string_view following)
      -> std::optional<std::pair<std::string, std::uint8_t>> {
    for (const SpanRow& row : kSpanChain) {
      if (!asks(row, span, digit_by_digit, keep_second)) continue;
      // A bare "ten thirty" is a time only where the words around it say so.
      std::optional<std::string> answer =
          row.parse == en::time::parse ? en::time::parse_in_sentence(span, following) : row.parse(span);
      if (answer) return std::pair{std::move(*answer), row.score};
    }
    return std::nullopt;
  };
  // The words kept as spoken ("just a second", "that one") split the
  // sentence into runs that the spans do not cross.
  const std::vector<Pretoken> tokens = pretokenize(trimmed);
  std::vector<std::string> texts;
  texts.reserve(tokens.size());
  for (const Pretoken& token : tokens) texts.push_back(token.text);
  const std::vector<bool> kept = en::words_kept_as_spoken(texts);
  std::string output;
  std::size_t start = 0;
  auto flush = [&](std::size_t end) {
    if (start == end) return;
    std::vector<Pretoken> run(tokens.begin() + static_cast<std::ptrdiff_t>(start),
                              tokens.begin() + static_cast<std::ptrdiff_t>(end));
    run.front().separator = "";
    const std::string written =
        normalize_tokens(run, std::vector<TokenRole>(run.size(), TokenRole::word), max_span, parser);
    push_detokenized(output, tokens[start].separator, written);
  };
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (!kept[i]) continue;
    flush(i);
    push_detokenized(output, tokens[i].separator, tokens[i].text);
    start = i + 1;
  }
  flush(tokens.size());
  return output;
}

std::string normalize_sentence(std::string_view text) {
  return normalize_sentence_inner(text, kDefaultMaxSpan, false, false);
}

std::string normalize_sentence_with_options(std::string_view text, const NormalizeOptions& options) {
  return normalize_sentence_inner(text, options.max_span.value_or(kDefaultMaxSpan), options.digit_by_digit,
                                  options.keep_second);
}

}  // namespace textnorm::lib

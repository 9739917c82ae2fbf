#include "textnorm/src/lib/EnglishTn.h"

#include "textnorm/src/lib/Pretokenize.h"
#include "textnorm/src/lib/SentenceEnds.h"
#include "textnorm/src/lib/SentencePieces.h"
#include "textnorm/src/text/TextEdits.h"
#include "textnorm/src/tn/en/NumberWords.h"
#include "textnorm/src/tn/en/SentenceContext.h"
#include "textnorm/src/tn/en/Taggers.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <algorithm>
#include <array>
#include <span>

namespace textnorm::lib {

namespace {

namespace en = textnorm::tn::en;

// The order decides which tagger speaks a span; the scores would only break
// ties between equally long spans, which the longest-first search never has.
constexpr std::array<ChainRow, 17> kEnglishChain{{
    {en::whitelist::parse, 100, true},
    {en::math::parse, 96, true},
    {en::roman::parse, 94, true},
    {en::money::parse, 95, true},
    {en::measure::parse, 90, true},
    {en::address::parse, 89, false},
    {en::date::parse, 88, true},
    {en::time::parse, 85, true},
    {en::fraction::parse, 81, true},
    {en::electronic::parse, 82, true},
    {en::range::parse, 79, true},
    {en::telephone::parse, 78, true},
    {en::ordinal::parse, 75, true},
    {en::decimal::parse, 73, true},
    {en::cardinal::parse, 70, true},
    {en::serial::parse, 65, false},
    {en::word::parse, 60, false},
}};

constexpr std::size_t kDefaultMaxSpan = 16;

constexpr std::uint8_t kStreetScore = 100;
constexpr std::uint8_t kRomanScore = 94;
constexpr std::uint8_t kMeasureScore = 90;
constexpr std::uint8_t kFractionScore = 81;
constexpr std::uint8_t kRangeScore = 79;
constexpr std::uint8_t kTelephoneScore = 78;
constexpr std::uint8_t kTimeScore = 85;
constexpr std::uint8_t kDecimalScore = 73;

// How many tokens before a span and after it the readings by context look
// at: a calling word may stand five tokens before its number ("call the
// office now at"), a determiner seven before a third dimension ("a 30 cm x
// 20 cm x"), a noun three after a measure ("6 ft" in "a 6 ft 4 in
// striker").
constexpr std::size_t kTokensBefore = 8;
constexpr std::size_t kTokensAfter = 3;

// The texts of a few tokens next to a span, nearest last (before) or first
// (after).
template <std::size_t N>
struct NearTokens {
  std::array<std::string_view, N> texts{};
  std::size_t size = 0;

  std::span<const std::string_view> all() const { return {texts.data(), size}; }
  std::string_view first() const { return size == 0 ? std::string_view() : texts[0]; }
  std::string_view last() const { return size == 0 ? std::string_view() : texts[size - 1]; }
};

NearTokens<kTokensBefore> lastTokens(std::span<const Pretoken> tokens) {
  NearTokens<kTokensBefore> near;
  for (const Pretoken& token : tokens.last(std::min(tokens.size(), kTokensBefore))) near.texts[near.size++] = token.text;
  return near;
}

NearTokens<kTokensAfter> firstTokens(std::span<const Pretoken> tokens) {
  NearTokens<kTokensAfter> near;
  for (const Pretoken& token : tokens.first(std::min(tokens.size(), kTokensAfter))) near.texts[near.size++] = token.text;
  return near;
}

// Digits, a point and digits ("2.1").
bool isPlainDecimal(std::string_view span) {
  const std::size_t point = span.find('.');
  return point != std::string_view::npos && en::is_ascii_digits(span.substr(0, point)) &&
         en::is_ascii_digits(span.substr(point + 1));
}

// A span of a sentence read by the words around it where they decide its
// class, else by the chain.
std::optional<std::pair<std::string, std::uint8_t>> parseInContext(std::string_view span,
                                                                   std::span<const Pretoken> before,
                                                                   std::span<const Pretoken> after) {
  const NearTokens<kTokensBefore> preceding = lastTokens(before);
  const NearTokens<kTokensAfter> following = firstTokens(after);
  const std::string_view previous = preceding.last();
  const std::string_view next = following.first();
  // "The vote was 5 in favor": the word, not inches.
  if (en::measure::unit_is_ordinary_word(preceding.all(), span, following.all())) return std::nullopt;
  // "Come in.": the word, not inches.
  if (en::whitelist::abbreviation_is_ordinary_word(span, previous, next)) return std::nullopt;
  // "We let 3 in.": after a count too, unless the words before it state a
  // size ("The shelf is 5 in.").
  if (unicode::trim(span) == "in." && preceding.size > 0) {
    const std::string counted = std::string(previous) + " in.";
    if (en::measure::unit_is_ordinary_word(preceding.all().first(preceding.size - 1), counted, following.all())) {
      return std::nullopt;
    }
  }
  // "on Main St.": the street, not a saint.
  if (en::whitelist::abbreviates_street(span, preceding.all(), following.all())) return std::pair{std::string("Street"), kStreetScore};
  // "Henry V", "the reign of Elizabeth I": a successor only where the words
  // around show one; else the letter or the pronoun ("Sarah I sent it").
  if (en::roman::is_lone_letter_after_name(span)) {
    if (std::optional<std::string> answer = en::roman::successor_in_context(span, preceding.all(), following.all())) {
      return std::pair{*answer, kRomanScore};
    }
    return std::nullopt;
  }
  // "King Sobhuza II": a ruler, as the title shows, whatever his name.
  if (std::optional<std::string> answer = en::roman::successor_after_title(span, preceding.all())) {
    return std::pair{*answer, kRomanScore};
  }
  // "between 20-30": "between twenty and thirty".
  if (span.find('-') != std::string_view::npos && edit::isListedInAnyCase(std::array<std::string_view, 1>{"between"}, previous)) {
    if (std::optional<std::string> answer = en::range::parse_after_between(span)) return std::pair{*answer, kRangeScore};
  }
  // Numbers and measures begin with a digit; the rules below read no other
  // span, and most spans are not asked them.
  if (!span.empty() && span.front() >= '0' && span.front() <= '9') {
    // "Sun Jun 1 23:02:07": a timestamp's time of day, not a duration, said
    // "at" so that its hour and minutes are not heard as the date's year
    // ("june first at twenty three oh two and seven seconds").
    if (en::time::follows_a_date(preceding.all())) {
      if (std::optional<std::string> clock = en::time::parse_clock_with_seconds(span)) {
        return std::pair{"at " + *clock, kTimeScore};
      }
    }
    // "2.1 4": the digits after a point are said one by one, so a number
    // right after them would be heard as more of them ("two point one
    // four"); a pause keeps it apart.
    if (isPlainDecimal(span) && !next.empty() && next.front() >= '0' && next.front() <= '9') {
      if (std::optional<std::string> decimal = en::decimal::parse(span)) return std::pair{*decimal + ",", kDecimalScore};
    }
    // "3/5 of the votes": a share, as "of" shows; alone, two numbers.
    if (next == "of" && span.find(' ') == std::string_view::npos) {
      if (std::optional<std::string> share = en::fraction::parse_simple(span, false)) return std::pair{*share, kFractionScore};
    }
    // "Call 800-1000", "Dial 911".
    const en::telephone::Cue cue = en::telephone::cue_before(preceding.all());
    if (std::optional<std::string> answer = en::telephone::parse_cued(span, cue)) return std::pair{*answer, kTelephoneScore};
    // "2 lbs. of rice": the stop is the abbreviation's where a word in small
    // letters follows.
    std::string_view measure = span;
    if (const std::optional<std::string_view> bare = en::measure::without_unit_stop(span)) {
      if (next.empty() || next.front() < 'a' || next.front() > 'z') return tn_parse_span(span);
      measure = *bare;
    }
    // "a 15 in screen": "a fifteen inch screen".
    if (en::measure::describes_following_noun(preceding.all(), following.all())) {
      if (std::optional<std::string> answer = en::measure::parse_describing(measure)) {
        return std::pair{*answer, kMeasureScore};
      }
    }
    if (measure != span) {
      if (std::optional<std::string> answer = en::measure::parse(measure)) return std::pair{*answer, kMeasureScore};
    }
    // "1/2 oz. gin": "one half ounce".
    if (std::optional<std::string> answer = en::measure::parse_share(measure)) return std::pair{*answer, kMeasureScore};
  }
  // "12 in x 8 in": "by".
  if (en::measure::joins_dimensions(preceding.all(), span, following.all())) return std::pair{std::string("by"), kMeasureScore};
  return tn_parse_span(span);
}

}  // namespace

Chain english_chain() { return kEnglishChain; }

std::string tn_normalize(std::string_view text) { return normalize_expression(kEnglishChain, text); }

std::optional<std::pair<std::string, std::uint8_t>> tn_parse_span(std::string_view span) {
  return parse_span(kEnglishChain, span);
}

std::string tn_normalize_sentence_with_max_span(std::string_view text, std::size_t max_span) {
  return normalize_in_pieces(text, Joining::oneSpace, [max_span](std::string_view piece) {
    const std::vector<Pretoken> tokens = sentence_tokens(piece);
    return normalize_tokens_in_context(tokens, sentence_roles(tokens), max_span, parseInContext);
  });
}

std::string tn_normalize_sentence(std::string_view text) {
  return tn_normalize_sentence_with_max_span(text, kDefaultMaxSpan);
}

}  // namespace textnorm::lib

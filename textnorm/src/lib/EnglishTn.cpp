#include "textnorm/src/lib/EnglishTn.h"

#include "textnorm/src/lib/Pretokenize.h"
#include "textnorm/src/lib/SentenceEnds.h"
#include "textnorm/src/lib/SentencePieces.h"
#include "textnorm/src/tn/en/Taggers.h"

#include <array>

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

}  // namespace

Chain english_chain() { return kEnglishChain; }

std::string tn_normalize(std::string_view text) { return normalize_expression(kEnglishChain, text); }

std::optional<std::pair<std::string, std::uint8_t>> tn_parse_span(std::string_view span) {
  return parse_span(kEnglishChain, span);
}

std::string tn_normalize_sentence_with_max_span(std::string_view text, std::size_t max_span) {
  return normalize_in_pieces(text, Joining::oneSpace, [max_span](std::string_view piece) {
    const std::vector<Pretoken> tokens = sentence_tokens(piece);
    return normalize_tokens(tokens, sentence_roles(tokens), max_span,
                            [](std::string_view span,
                               std::string_view following) -> std::optional<std::pair<std::string, std::uint8_t>> {
                              // "I was 5 in 2020": the word, not inches.
                              if (en::measure::unit_is_ordinary_word(span, following)) return std::nullopt;
                              // "Tell Henry I said so": the pronoun, not a king.
                              if (en::roman::letter_is_no_numeral(span, following)) return std::nullopt;
                              return tn_parse_span(span);
                            });
  });
}

std::string tn_normalize_sentence(std::string_view text) {
  return tn_normalize_sentence_with_max_span(text, kDefaultMaxSpan);
}

}  // namespace textnorm::lib

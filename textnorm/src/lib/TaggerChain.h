#pragma once

// A chain of taggers asked in turn, and the sentence driver that finds, from
// left to right, the longest run of tokens some tagger of a chain can speak.
// Every language's written-to-spoken route shares this search.

#include "textnorm/src/lib/Pretokenize.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace textnorm::lib {

using Tagger = std::optional<std::string> (*)(std::string_view);

struct ChainRow {
  Tagger parse;
  std::uint8_t score;
  bool single_expression;  // also asked by the one-expression entry
};

using Chain = std::span<const ChainRow>;

// The first answer of `taggers`, asked in turn; nothing when none answers.
std::optional<std::string> first_answer(std::span<const Tagger> taggers, std::string_view text);

// The first answer of the whole chain for `span`, with its row's score;
// nothing for an empty span or when no tagger answers.
std::optional<std::pair<std::string, std::uint8_t>> parse_span(Chain chain, std::string_view span);

// The first answer of the rows marked for single expressions, asked with the
// trimmed text; the trimmed text when none answers.
std::string normalize_expression(Chain chain, std::string_view text);

// What a sentence driver asks for each span: an answer and its score, or
// nothing.
using SpanParser = std::function<std::optional<std::pair<std::string, std::uint8_t>>(std::string_view span)>;

// As SpanParser, also told the text of the token after the span ("" at the
// end of the sentence).
using FollowedSpanParser = std::function<std::optional<std::pair<std::string, std::uint8_t>>(
    std::string_view span, std::string_view following)>;

// As SpanParser, also told the tokens of the sentence before the span and
// after it (each empty at its end of the sentence), for rules that read a
// span by the words around it ("a 15 in screen", "Call 800-1000").
using ContextSpanParser = std::function<std::optional<std::pair<std::string, std::uint8_t>>(
    std::string_view span, std::span<const Pretoken> before, std::span<const Pretoken> after)>;

// How a token bounds the spans around it.
enum class TokenRole : std::uint8_t {
  word,         // spans begin, run through and end on it freely
  clauseMark,   // a mark that ends a clause (a word's last ","): spans run
                // through it but do not end on it, so it stays in the output
  sentenceEnd,  // the mark that closes a sentence: spans neither end on it
                // nor run past it
};

// The longest-span search over tokens: at each position, from the longest
// window of at most `max_span` tokens (0 counts as 1) down, the first span
// whose answer, trimmed, is neither empty nor the span itself replaces it;
// tokens no span covers are joined back as they are.
std::string normalize_tokens(const std::vector<Pretoken>& tokens, std::size_t max_span, const SpanParser& parser);

// As above with a role per token (`roles` as long as `tokens`). A span that
// would end on a mark is not asked; instead, when the span that stops just
// before the mark has no answer, the span taking the mark in is asked, and
// its answer ("etc." spoken "et cetera") stands for the tokens before the
// mark, which is then written as it is.
std::string normalize_tokens(const std::vector<Pretoken>& tokens, const std::vector<TokenRole>& roles,
                             std::size_t max_span, const FollowedSpanParser& parser);

// As above, the parser told the tokens around each span.
std::string normalize_tokens_in_context(const std::vector<Pretoken>& tokens, const std::vector<TokenRole>& roles,
                                        std::size_t max_span, const ContextSpanParser& parser);

// The tokens of a sentence (pretokenize) after trimming it, two backticks
// read as the typewriter's opening double quote.
std::vector<Pretoken> sentence_tokens(std::string_view text);

// The sentence with each longest answerable run of at most `max_span` tokens
// (0 counts as 1) replaced by its spoken form, sentence by sentence
// (normalize_in_pieces).
std::string normalize_sentence(Chain chain, std::string_view text, std::size_t max_span);

// What a language reads in a sentence beyond its chain's answers: where its
// sentences end (the role of each token of a piece) and a reading of a span
// told the tokens around it, which may ask the chain (parse_span) itself.
struct SentenceContext {
  std::vector<TokenRole> (*roles)(const std::vector<Pretoken>& tokens);
  std::optional<std::pair<std::string, std::uint8_t>> (*parse)(Chain chain, std::string_view span,
                                                               std::span<const Pretoken> before,
                                                               std::span<const Pretoken> after);
};

// As above, the tokens of each piece given their roles and each span read
// by `context` (normalize_tokens_in_context).
std::string normalize_sentence(Chain chain, std::string_view text, std::size_t max_span,
                               const SentenceContext& context);

}  // namespace textnorm::lib

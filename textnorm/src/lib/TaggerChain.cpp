/*
 * Runs the token search that every chain shares. normalize_sentence cuts the text into pieces,
 * tokenizes each one with sentence_tokens, and passes the tokens to normalize_tokens_in_context.
 * The two normalize_tokens overloads also reach that function, through adapters that drop the
 * context their simpler parsers do not take. At each position the search asks for spans from
 * longest to shortest and keeps the first answer that changes the text.
 */
#include "textnorm/src/lib/TaggerChain.h"

#include "textnorm/src/lib/Pretokenize.h"
#include "textnorm/src/lib/SentencePieces.h"
#include "textnorm/src/text/TextEdits.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <algorithm>

namespace textnorm::lib {

std::optional<std::string> first_answer(std::span<const Tagger> taggers, std::string_view text) {
  for (Tagger tagger : taggers) {
    if (std::optional<std::string> answer = tagger(text)) return answer;
  }
  return std::nullopt;
}

// Rows are tried in chain order, so the score returned is that of the first row that answered, not
// the highest score in the chain.
std::optional<std::pair<std::string, std::uint8_t>> parse_span(Chain chain, std::string_view span) {
  if (span.empty()) return std::nullopt;
  for (const ChainRow& row : chain) {
    if (std::optional<std::string> answer = row.parse(span)) return std::pair{std::move(*answer), row.score};
  }
  return std::nullopt;
}

// The trimmed text is both what the rows see and the fallback, so white space at either end is
// dropped even when no row answers.
std::string normalize_expression(Chain chain, std::string_view text) {
  const std::string_view trimmed = unicode::trim(text);
  for (const ChainRow& row : chain) {
    if (!row.single_expression) continue;
    if (std::optional<std::string> answer = row.parse(trimmed)) return std::move(*answer);
  }
  return std::string(trimmed);
}

// Every token counts as a word here, so no span is cut short by a mark, and the parser is never
// told the following token.
std::string normalize_tokens(const std::vector<Pretoken>& tokens, std::size_t max_span, const SpanParser& parser) {
  return normalize_tokens(tokens, std::vector<TokenRole>(tokens.size(), TokenRole::word), max_span,
                          [&parser](std::string_view span, std::string_view) { return parser(span); });
}

std::string normalize_tokens(const std::vector<Pretoken>& tokens, const std::vector<TokenRole>& roles,
                             std::size_t max_span, const FollowedSpanParser& parser) {
  return normalize_tokens_in_context(
      tokens, roles, max_span,
      [&parser](std::string_view span, std::span<const Pretoken>, std::span<const Pretoken> after) {
        return parser(span, after.empty() ? std::string_view() : std::string_view(after.front().text));
      });
}

std::string normalize_tokens_in_context(const std::vector<Pretoken>& tokens, const std::vector<TokenRole>& roles,
                                        std::size_t max_span, const ContextSpanParser& parser) {
  const std::size_t n = tokens.size();
  const std::size_t window = std::max<std::size_t>(max_span, 1);
  const std::span<const Pretoken> all(tokens);
  // An answer that trims to nothing, or that equals the span unchanged, counts as none, so the
  // search goes on to a shorter span instead of replacing a span with itself.
  auto ask = [&](std::size_t s, std::size_t e) -> std::optional<std::string> {
    const std::string span = span_text(tokens, s, e);
    std::optional<std::pair<std::string, std::uint8_t>> answer = parser(span, all.first(s), all.subspan(e));
    if (!answer) return std::nullopt;
    const std::string_view spoken = unicode::trim(answer->first);
    if (spoken.empty() || spoken == span) return std::nullopt;
    return std::move(answer->first);
  };
  std::string output;
  std::size_t s = 0;
  while (s < n) {
    // For example, with n = 5, s = 3 and a window of 16, last is 5.
    std::size_t last = s + std::min(window, n - s);
    // No span runs past the end of its sentence.
    for (std::size_t k = s + 1; k < last; ++k) {
      // k starts at s + 1, so a sentence end at s itself does not shrink the window; the loop
      // below asks nothing for such a token, and it is written as it is.
      if (roles[k] == TokenRole::sentenceEnd) last = k + 1;
    }
    std::optional<std::pair<std::string, std::size_t>> candidate;
    // Longest spans first: the first acceptable answer is the longest, so no
    // score ever has to decide between two.
    for (std::size_t e = last; e > s && !candidate && roles[s] != TokenRole::sentenceEnd; --e) {
      // Take tokens "etc" and "." with roles word and sentenceEnd. At s = 0 the span of both
      // tokens is skipped and "etc" is asked. If "etc" has no answer, the span taking "." in is
      // asked. Either way the span ends at 1, and "." is written next as it is.
      if (e - 1 > s && roles[e - 1] != TokenRole::word) continue;
      std::optional<std::string> answer = ask(s, e);
      if (!answer && e < last && roles[e] != TokenRole::word) answer = ask(s, e + 1);
      if (answer) candidate = std::pair{std::move(*answer), e};
    }
    if (candidate) {
      // A replaced span keeps the separator of its first token, and the search resumes right after
      // the span.
      push_detokenized(output, tokens[s].separator, candidate->first);
      s = candidate->second;
    } else {
      push_detokenized(output, tokens[s].separator, tokens[s].text);
      ++s;
    }
  }
  return output;
}

std::vector<Pretoken> sentence_tokens(std::string_view text) {
  return pretokenize(edit::replaceAll(unicode::trim(text), "``", "\""));
}

std::string normalize_sentence(Chain chain, std::string_view text, std::size_t max_span) {
  // Each piece is normalized alone, so no span joins tokens across a cut; one space stands where
  // white space stood between two pieces.
  return normalize_in_pieces(text, Joining::oneSpace, [chain, max_span](std::string_view piece) {
    return normalize_tokens(sentence_tokens(piece), max_span,
                            [chain](std::string_view span) { return parse_span(chain, span); });
  });
}

std::string normalize_sentence(Chain chain, std::string_view text, std::size_t max_span,
                               const SentenceContext& context) {
  return normalize_in_pieces(text, Joining::oneSpace, [chain, max_span, &context](std::string_view piece) {
    const std::vector<Pretoken> tokens = sentence_tokens(piece);
    return normalize_tokens_in_context(
        tokens, context.roles(tokens), max_span,
        [chain, &context](std::string_view span, std::span<const Pretoken> before, std::span<const Pretoken> after) {
          return context.parse(chain, span, before, after);
        });
  });
}

}  // namespace textnorm::lib

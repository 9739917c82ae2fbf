#pragma once

// A chain of taggers asked in turn, and the sentence driver that finds, from
// left to right, the longest run of tokens some tagger of a chain can speak.
// Every language's written-to-spoken route shares this search.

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

// The first answer of the whole chain for `span`, with its row's score;
// nothing for an empty span or when no tagger answers.
std::optional<std::pair<std::string, std::uint8_t>> parse_span(Chain chain, std::string_view span);

// The first answer of the rows marked for single expressions, asked with the
// trimmed text; the trimmed text when none answers.
std::string normalize_expression(Chain chain, std::string_view text);

struct Pretoken;

// What a sentence driver asks for each span: an answer and its score, or
// nothing.
using SpanParser = std::function<std::optional<std::pair<std::string, std::uint8_t>>(std::string_view span)>;

// The longest-span search over tokens: at each position, from the longest
// window of at most `max_span` tokens (0 counts as 1) down, the first span
// whose answer, trimmed, is neither empty nor the span itself replaces it;
// tokens no span covers are joined back as they are.
std::string normalize_tokens(const std::vector<Pretoken>& tokens, std::size_t max_span, const SpanParser& parser);

// The sentence with each longest answerable run of at most `max_span` tokens
// (0 counts as 1) replaced by its spoken form.
std::string normalize_sentence(Chain chain, std::string_view text, std::size_t max_span);

}  // namespace textnorm::lib

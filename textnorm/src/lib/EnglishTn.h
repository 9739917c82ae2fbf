#pragma once

// English text normalization by hand-written taggers: one written expression,
// or a whole sentence, to its spoken form.

#include "textnorm/src/lib/TaggerChain.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace textnorm::lib {

// The English chain in the order its taggers are asked.
Chain english_chain();

std::string tn_normalize(std::string_view text);
std::optional<std::pair<std::string, std::uint8_t>> tn_parse_span(std::string_view span);
std::string tn_normalize_sentence_with_max_span(std::string_view text, std::size_t max_span);
std::string tn_normalize_sentence(std::string_view text);

}  // namespace textnorm::lib

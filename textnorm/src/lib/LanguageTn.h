#pragma once

// Text normalization by hand-written taggers in German, Spanish, French,
// Hindi, Japanese and Chinese; every other language code is served in
// English.

#include "textnorm/src/lib/TaggerChain.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace textnorm::lib {

// The chain of the language `code` names ("de", "es", "fr", "hi", "ja",
// "zh", exactly), or nothing for English and every other code.
std::optional<Chain> language_chain(std::string_view code);

std::string tn_normalize_lang(std::string_view text, std::string_view code);

// The Hindi and Japanese single-expression chains, for an already trimmed
// text.
std::string tn_normalize_lang_hi(std::string_view text);
std::string tn_normalize_lang_ja(std::string_view text);

std::string tn_normalize_sentence_with_max_span_lang(std::string_view text, std::string_view code,
                                                     std::size_t max_span);
std::string tn_normalize_sentence_lang(std::string_view text, std::string_view code);

}  // namespace textnorm::lib

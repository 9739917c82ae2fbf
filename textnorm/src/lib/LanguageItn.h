#pragma once

// Inverse text normalization by language: one spoken expression in the
// language of a two-letter code to its written form. German, Spanish and
// French ask their chains of taggers, custom rules first, and retry once with
// a trailing punctuation mark set aside; French then reads a number before
// one other word. Hindi runs its whole-text passes on the text with
// its nukta letters decomposed, Japanese and Chinese their passes on the
// trimmed text.
// Every other code is English. No entry fails.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace textnorm::lib {

std::string normalize_with_lang(std::string_view text, std::string_view code);

// As normalize_with_lang, but Hindi, Japanese and Chinese without the
// read-back of the numbers their passes write (each asks the grammars for
// the words of what was written): for a caller that compares the written
// values with the text it came from itself.
std::string written_with_lang(std::string_view text, std::string_view code);

// The chains on a text the caller has trimmed; the first answer wins.
std::optional<std::string> try_de_taggers(std::string_view text);
std::optional<std::string> try_es_taggers(std::string_view text);
std::optional<std::string> try_fr_taggers(std::string_view text);

// The Japanese and the Chinese passes in order on a text the caller has
// trimmed.
std::string normalize_lang_ja(std::string_view text);
std::string normalize_lang_zh(std::string_view text);

// (the trimmed text before its last mark, the mark) when the text ends with
// one of "!", "?", ".", ",", ";", ":", "…" and something comes before it.
std::optional<std::pair<std::string_view, std::string_view>> strip_trailing_punctuation(std::string_view text);

}  // namespace textnorm::lib

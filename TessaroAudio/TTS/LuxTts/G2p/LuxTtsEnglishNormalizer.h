#pragma once
// Raw English text into the written form the LuxTTS pronunciation front end
// reads: typographic and full-width punctuation becomes ASCII, twenty common
// abbreviations are written out, and numbers, money, fractions, decimals,
// percentages and ordinals are spelled in English words.
//
// Spelled-out words are padded with blanks (" one half ") so they never fuse
// with their neighbours; runs of blanks are left for the phonemizer, which
// skips whitespace. Stateless; every operation may run on any thread and
// never fails. Text is UTF-8; ill-formed bytes come back as U+FFFD.

#include <cstdint>
#include <string>
#include <string_view>

namespace tessaro::LuxTtsEnglishNormalizer {

// mapPunctuations, then the abbreviations, then the eight number passes.
std::string normalize(std::string_view text);

// The fifteen punctuation replacements in order ("..." last, so four full
// stops become "…" and a full stop).
std::string mapPunctuations(std::string_view text);

// English words without "and": 1234567 is "one million, two hundred
// thirty-four thousand, five hundred sixty-seven"; negatives say "minus".
std::string cardinalWords(std::int64_t n);

// A token beginning with digits to its ordinal words ("21st" → "twenty-first");
// the token unchanged when the digits cannot be read as a 64-bit integer.
std::string ordinalWords(std::string_view token);

// Cardinal words to ordinal words: the last word (after the last blank or
// "-") takes its ordinal form ("twenty-one" → "twenty-first").
std::string ordinalize(std::string_view words);

}  // namespace tessaro::LuxTtsEnglishNormalizer

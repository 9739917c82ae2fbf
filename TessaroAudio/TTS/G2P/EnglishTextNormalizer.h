#pragma once
// Turns written English into speakable English before phonemization. The
// text-normalization library is asked first; only when it gives nothing or
// leaves the text as it was do seven pattern passes spell clock times with
// a.m./p.m., decades, decimals, ordinals, leading zeros, years and cardinals.
// Stateless apart from patterns compiled once; safe from any thread.

#include <string>

namespace tessaro {

// The two library calls the normalizer makes, replaceable in tests. `normalize`
// returns a new string owned by the caller (released with `release`) or null.
struct TextNormalizationLibrary {
  char* (*normalize)(const char* text, const char* language);
  void (*release)(char* text);

  // dive_tn_fst and dive_free_string.
  static TextNormalizationLibrary standard();
};

namespace EnglishTextNormalizer {

// The library's English reading when it differs from the input, else normalize(text).
std::string normalizeForFrontend(const std::string& text,
                                 const TextNormalizationLibrary& library = TextNormalizationLibrary::standard());

// The seven pattern passes alone.
std::string normalize(const std::string& text);

}  // namespace EnglishTextNormalizer
}  // namespace tessaro

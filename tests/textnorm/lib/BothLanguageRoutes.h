#pragma once

// Checks a written sentence of a language beside English through both
// routes of the C interface: the code route, which answers in the Latin
// transliteration, and the grammar route, which answers in the language's
// own script.

#include "textnorm/dive.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

namespace both_language_routes {

struct SentenceCase {
  const char* written;
  const char* code;     // dive_tn_normalize_sentence_lang
  const char* grammar;  // dive_tn_fst
};

// The text an export returned, released once copied.
inline std::string taken(char* returned) {
  std::string copy = returned != nullptr ? returned : "(null)";
  dive_free_string(returned);
  return copy;
}

inline void expectReadings(const char* lang, std::span<const SentenceCase> cases) {
  for (const SentenceCase& c : cases) {
    EXPECT_EQ(taken(dive_tn_normalize_sentence_lang(c.written, lang)), c.code) << lang << " code route: " << c.written;
    EXPECT_EQ(taken(dive_tn_fst(c.written, lang)), c.grammar) << lang << " grammar route: " << c.written;
  }
}

}  // namespace both_language_routes

#pragma once

// Checks a written sentence of a language beside English through both routes
// of the C interface: the code route answers its number words in lower-case
// ASCII, the grammar route in the language's own spelling, so a row gives
// both readings when they differ.

#include "textnorm/dive.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

namespace both_language_routes {

struct Reading {
  const char* written;
  const char* code;
  // nullptr: the same as the code route's.
  const char* grammar = nullptr;
};
using SentenceCase = Reading;

// The text an export returned, released once copied.
inline std::string taken(char* returned) {
  std::string copy = returned != nullptr ? returned : "(null)";
  dive_free_string(returned);
  return copy;
}

inline void expectReadings(const char* lang, std::span<const Reading> rows) {
  for (const Reading& row : rows) {
    EXPECT_EQ(taken(dive_tn_normalize_sentence_lang(row.written, lang)), row.code)
        << lang << " code route: " << row.written;
    EXPECT_EQ(taken(dive_tn_fst(row.written, lang)), row.grammar != nullptr ? row.grammar : row.code)
        << lang << " grammar route: " << row.written;
  }
}

}  // namespace both_language_routes

/*
 * Shared property checks that each language's number-word tests call with its own functions.
 * expect_words_for_every_value feeds a fixed sample of 64-bit values to a number speller and
 * requires lower-case ASCII words joined by single spaces or hyphens. expect_one_word_per_digit
 * builds random texts of digits, marks and non-ASCII bytes and requires the speller to say each
 * ASCII digit by its word, in order, and nothing else.
 */
#pragma once

// Checks every language's number words must pass: words for every 64-bit
// value, and one digit word per ASCII digit.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <string_view>

inline bool is_lower_ascii_words(const std::string& text) {
  if (text.empty() || text.front() == ' ' || text.back() == ' ') return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool letter = c >= 'a' && c <= 'z';
    if (!letter && c != '-' && c != ' ') return false;
    // text[i + 1] stays in range here, because a space at the end was already refused above.
    if (c == ' ' && text[i + 1] == ' ') return false;
  }
  return true;
}

// Random values of every magnitude, and both extremes.
inline void expect_words_for_every_value(const std::function<std::string(std::int64_t)>& number_to_words) {
  // A fixed seed gives every run the same values, so a failure repeats.
  std::mt19937_64 random(49);
  std::vector<std::int64_t> values{0, 1, -1, std::numeric_limits<std::int64_t>::max(),
                                   std::numeric_limits<std::int64_t>::min()};
  for (int i = 0; i < 3000; ++i) {
    const auto raw = random();
    // Shifting right by raw % 64 bits spreads the magnitudes from the full 64 bits down to a
    // single bit, e.g. a shift of 60 leaves at most 15; odd steps flip the sign.
    values.push_back(static_cast<std::int64_t>(raw >> (raw % 64)) * (i % 2 == 0 ? 1 : -1));
  }
  for (std::int64_t v : values) {
    const std::string words = number_to_words(v);
    EXPECT_TRUE(is_lower_ascii_words(words)) << v << ": \"" << words << "\"";
  }
}

// `digit_words` holds the ten words in order, space-separated.
inline void expect_one_word_per_digit(const std::function<std::string(std::string_view)>& spell_digits,
                                      std::string_view digit_words) {
  std::istringstream stream{std::string(digit_words)};
  std::vector<std::string> words;
  for (std::string w; stream >> w;) words.push_back(w);
  ASSERT_EQ(words.size(), 10U);
  std::mt19937 random(49);
  // Each pick is one byte, so the multi-byte entries can appear split up; only '0' to '9' add a
  // word to the expected text.
  const std::string alphabet = "0123456789,.- +a\xC2\xA0\xEF\xBC\x91\xE0\xA5\xA8";
  for (int i = 0; i < 500; ++i) {
    std::string text;
    std::string expected;
    // Lengths run from 0 to 11; a text with no ASCII digit expects an empty result.
    const int length = static_cast<int>(random() % 12);
    for (int k = 0; k < length; ++k) {
      const char c = alphabet[random() % alphabet.size()];
      text += c;
      if (c >= '0' && c <= '9') {
        if (!expected.empty()) expected += ' ';
        expected += words[static_cast<std::size_t>(c - '0')];
      }
    }
    EXPECT_EQ(spell_digits(text), expected) << text;
  }
}

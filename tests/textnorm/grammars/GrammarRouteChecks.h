#pragma once

// Checks shared by the grammar-route suites of every language: the digits a
// text holds (for the round trip through the inverse normalizer), and the
// shape of what a classifier writes.

#include "textnorm/src/fst/StoredGrammar.h"
#include "textnorm/src/fst/driver/Permute.h"
#include "textnorm/src/fst/driver/TagParser.h"
#include "textnorm/src/fst/engine/Apply.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <variant>

namespace textnorm::fst::checks {

// The digits of a text in order, ASCII, full-width and Devanagari alike by
// value; grouping marks and everything else left out.
inline std::string digitsOf(const std::string& text) {
  std::string digits;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= '0' && byte <= '9') digits += static_cast<char>(byte);
    // U+0966..U+096F: E0 A5 A6..AF.
    if (byte == 0xE0 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xA5) {
      const auto last = static_cast<unsigned char>(text[i + 2]);
      if (last >= 0xA6 && last <= 0xAF) digits += static_cast<char>('0' + (last - 0xA6));
    }
    // U+FF10..U+FF19: EF BC 90..99.
    if (byte == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBC) {
      const auto last = static_cast<unsigned char>(text[i + 2]);
      if (last >= 0x90 && last <= 0x99) digits += static_cast<char>('0' + (last - 0x90));
    }
  }
  return digits;
}

// A code point of three UTF-8 bytes (U+0800 to U+FFFF) in UTF-8.
inline std::string threeBytes(char32_t c) {
  return std::string{static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                     static_cast<char>(0x80 | (c & 0x3F))};
}

// The full-width form of an ASCII mark.
inline std::string fullWidth(char mark) { return threeBytes(U'\uFF01' + static_cast<char32_t>(mark - '!')); }

constexpr std::string_view kDigitMarks = ":,./-";

// `text` with its ASCII digits written from the ten digits that follow
// `zero` (U+0966 Devanagari, U+FF10 full-width), and, when `marks` is set,
// each of ":,./-" before a digit in its full-width form.
inline std::string withDigitsFrom(const std::string& text, char32_t zero, bool marks) {
  std::string written;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool digitNext = i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9';
    if (c >= '0' && c <= '9') {
      written += threeBytes(zero + static_cast<char32_t>(c - '0'));
    } else if (marks && digitNext && kDigitMarks.find(c) != std::string_view::npos) {
      written += fullWidth(c);
    } else {
      written += c;
    }
  }
  return written;
}

// `text` with the full-width forms of ":,./-" in ASCII.
inline std::string withAsciiMarks(std::string text) {
  for (const char mark : kDigitMarks) {
    const std::string wide = fullWidth(mark);
    for (std::size_t at = text.find(wide); at != std::string::npos; at = text.find(wide, at)) text.replace(at, wide.size(), 1, mark);
  }
  return text;
}

struct Vocabulary {
  std::set<std::string> classes;
  std::set<std::string> fields;
  bool preserveOrderAllowed;
};

// What is wrong with one token of a classification, or nothing.
inline std::string tokenProblem(const driver::Field& token, const Vocabulary& vocabulary) {
  if (token.name != "tokens") return "top-level field '" + token.name + "'";
  const auto* content = std::get_if<driver::Fields>(&token.value);
  if (content == nullptr || content->size() != 1) return "token without exactly one field";
  const driver::Field& inner = content->front();
  if (inner.name == "name") return std::holds_alternative<std::string>(inner.value) ? "" : "name without text";
  if (!vocabulary.classes.count(inner.name)) return "class '" + inner.name + "'";
  const auto* fields = std::get_if<driver::Fields>(&inner.value);
  if (fields == nullptr) return "class without fields";
  std::size_t textFields = 0;
  bool preserved = false;
  for (const driver::Field& field : *fields) {
    if (field.name == "preserve_order") {
      if (!vocabulary.preserveOrderAllowed) return "preserve_order written";
      if (!std::holds_alternative<driver::PreserveOrderFlag>(field.value)) return "preserve_order without its flag";
      preserved = true;
      continue;
    }
    if (!vocabulary.fields.count(field.name)) return "field '" + field.name + "'";
    if (!std::holds_alternative<std::string>(field.value)) return "field '" + field.name + "' not a text";
    ++textFields;
  }
  if (vocabulary.preserveOrderAllowed && textFields >= 3 && !preserved) return "three fields without preserve_order";
  return "";
}

// Classifies `text`: every token has the language's shape and some
// serialisation of it is verbalized.
inline void expectWellFormed(StoredGrammar& classify, StoredGrammar& verbalize, const std::string& text,
                             const Vocabulary& vocabulary) {
  SCOPED_TRACE(text);
  const std::optional<std::string> tagged = engine::apply(classify.get(), text);
  if (!tagged) return;
  const driver::Fields tokens = driver::TagParser(*tagged).fields();
  ASSERT_FALSE(tokens.empty()) << *tagged;
  for (const driver::Field& token : tokens) {
    EXPECT_EQ(tokenProblem(token, vocabulary), "") << *tagged;
    bool spoken = false;
    for (const std::string& serialisation : driver::permute({token})) {
      if (engine::apply(verbalize.get(), serialisation)) {
        spoken = true;
        break;
      }
    }
    EXPECT_TRUE(spoken) << *tagged;
  }
}

}  // namespace textnorm::fst::checks

/*
 * Checks the UTF-8 helpers: validation and lossy decoding of well-formed and ill-formed bytes, a
 * round trip through code points, and encoding of single code points.
 */
#include "textnorm/src/unicode/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace textnorm::unicode {
namespace {

using namespace std::string_literals;

// One input, whether it is valid, and what lossy decoding turns it into.
struct Utf8Case {
  const char* label;
  std::string bytes;
  bool valid;
  std::string lossy;
};

TEST(Utf8, ValidatesAndReplacesEachIllFormedSequence) {
  // Overlong forms, surrogates and values above U+10FFFF get one replacement per byte, while a
  // sequence cut short gets a single replacement. A NUL byte and a noncharacter count as valid.
  const Utf8Case cases[] = {
      {"empty", "", true, ""},
      {"ascii", "abc", true, "abc"},
      {"two to four bytes", "\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80", true, "\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80"},
      {"nul byte", "a\0b"s, true, "a\0b"s},
      {"noncharacter", "\xEF\xBF\xBE", true, "\xEF\xBF\xBE"},
      {"truncated at the end", "ab\xE6\x97", false, "ab\xEF\xBF\xBD"},
      {"truncated before ascii", "\xE6\x97x", false, "\xEF\xBF\xBDx"},
      {"overlong slash", "\xC0\xAF", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"overlong three bytes", "\xE0\x80\xAF", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"surrogate", "\xED\xA0\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"lone continuation", "a\x80z", false, "a\xEF\xBF\xBDz"},
      {"byte FF", "\xFF", false, "\xEF\xBF\xBD"},
  };
  for (const Utf8Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(isValidUtf8(c.bytes), c.valid);
    EXPECT_EQ(decodeLossy(c.bytes), c.lossy);
  }
}

TEST(Utf8, CodePointsRoundTrip) {
  const std::string text = "a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80";
  const std::u32string characters = toCodePoints(text);
  EXPECT_EQ(characters, (std::u32string{U'a', 0xE9, 0x65E5, 0x1F600}));
  EXPECT_EQ(toUtf8(characters), text);
}

// A surrogate and a value past U+10FFFF both encode as the replacement sequence, while U+10FFFF
// itself encodes as four bytes.
TEST(Utf8, EncodesOnlyScalarValues) {
  std::string out;
  appendUtf8(out, 0xD800);
  appendUtf8(out, 0x110000);
  appendUtf8(out, 0x10FFFF);
  EXPECT_EQ(out, "\xEF\xBF\xBD\xEF\xBF\xBD\xF4\x8F\xBF\xBF");
}

}  // namespace
}  // namespace textnorm::unicode

#include "textnorm/src/unicode/WhiteSpace.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <string>
#include <string_view>
#include <vector>

namespace textnorm::unicode {
namespace {

TEST(WhiteSpace, TrimsUnicodeWhiteSpaceOnly) {
  struct Case {
    const char* text;
    const char* trimmed;
  };
  const Case cases[] = {
      {"", ""},
      {"   ", ""},
      {" \t\na b\r\n", "a b"},
      // no-break space, ideographic space, line separator
      {"\xC2\xA0x\xE3\x80\x80", "x"},
      {"\xE2\x80\xA8x y\xE2\x80\xA9", "x y"},
      // zero-width space and BOM are not white space
      {"\xE2\x80\x8Bx\xEF\xBB\xBF", "\xE2\x80\x8Bx\xEF\xBB\xBF"},
      // ill-formed bytes at the ends stay
      {" \xFF ", "\xFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(trim(c.text), c.trimmed);
  }
}

TEST(WhiteSpace, FindsWordsBetweenRunsOfWhiteSpace) {
  struct Case {
    std::string_view text;
    std::vector<std::string_view> words;
    bool white;
  };
  const Case cases[] = {
      {"", {}, false},
      {" \xE3\x80\x80 ", {}, true},
      {"  one\t two\xC2\xA0\xC2\xA0three  ", {"one", "two", "three"}, true},
      {"\xE6\x97\xA5\xE6\x9C\xAC", {"\xE6\x97\xA5\xE6\x9C\xAC"}, false},
      // A word of ill-formed bytes and a zero-width space.
      {"x\xC3\xE2\x80\x8By", {"x\xC3\xE2\x80\x8By"}, false},
      // A line separator and a narrow no-break space between words; a
      // zero-width space is no white space.
      {"a\xE2\x80\xA8" "b\xE2\x80\xAF" "c\xE2\x80\x8B" "d", {"a", "b", "c\xE2\x80\x8B" "d"}, true},
      // Ill-formed bytes belong to the word they stand in, even a lead byte
      // cut short by a space.
      {"a\xFF b \xE3\x80 c", {"a\xFF", "b", "\xE3\x80", "c"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(splitWhiteSpace(c.text), c.words);
    EXPECT_EQ(countWords(c.text), c.words.size());
    EXPECT_EQ(containsWhiteSpace(c.text), c.white);
  }
}

}  // namespace
}  // namespace textnorm::unicode

TEST(WhiteSpace, AsciiAgreesWithTheUnicodeProperty) {
  for (char32_t c = 0; c < 0x80; ++c) {
    EXPECT_EQ(textnorm::unicode::isWhiteSpace(c), u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE))
        << static_cast<unsigned>(c);
  }
}

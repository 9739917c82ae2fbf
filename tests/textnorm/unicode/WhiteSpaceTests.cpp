#include "textnorm/src/unicode/WhiteSpace.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <string>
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

TEST(WhiteSpace, SplitsAtRunsOfWhiteSpace) {
  EXPECT_EQ(splitWhiteSpace("  one\t two\xC2\xA0\xC2\xA0three  "),
            (std::vector<std::string_view>{"one", "two", "three"}));
  EXPECT_TRUE(splitWhiteSpace(" \xE3\x80\x80 ").empty());
  EXPECT_EQ(splitWhiteSpace("\xE6\x97\xA5\xE6\x9C\xAC"), (std::vector<std::string_view>{"\xE6\x97\xA5\xE6\x9C\xAC"}));
}

}  // namespace
}  // namespace textnorm::unicode

TEST(WhiteSpace, AsciiAgreesWithTheUnicodeProperty) {
  for (char32_t c = 0; c < 0x80; ++c) {
    EXPECT_EQ(textnorm::unicode::isWhiteSpace(c), u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE))
        << static_cast<unsigned>(c);
  }
}

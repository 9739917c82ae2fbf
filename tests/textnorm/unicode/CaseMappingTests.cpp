#include "textnorm/src/unicode/CaseMapping.h"

#include <gtest/gtest.h>

namespace textnorm::unicode {
namespace {

TEST(CaseMapping, LowerCasesFullyInTheRootLocale) {
  struct Case {
    const char* text;
    const char* lower;
  };
  const Case cases[] = {
      {"Doctor SMITH", "doctor smith"},
      {"\xC3\x84PFEL", "\xC3\xA4pfel"},  // ÄPFEL
      // İ becomes i + combining dot (no Turkish rule in the root locale), so
      // the text grows by one byte.
      {"\xC4\xB0stanbul", "i\xCC\x87stanbul"},
      {"\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x99\xCE\x91", "\xCF\x83\xCE\xBF\xCF\x86\xCE\xB9\xCE\xB1"},  // ΣΟΦΙΑ, final sigma
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(toLowerFull(c.text), c.lower);
  }
}

TEST(CaseMapping, RecognisesUpperCaseLetters) {
  EXPECT_TRUE(isUpperCase(U'A'));
  EXPECT_TRUE(isUpperCase(0xC9));   // É
  EXPECT_TRUE(isUpperCase(0x0416)); // Ж
  EXPECT_FALSE(isUpperCase(U'a'));
  EXPECT_FALSE(isUpperCase(U'1'));
  EXPECT_FALSE(isUpperCase(0x01C5)); // title-case Dž is not upper case
  EXPECT_FALSE(isUpperCase(0x65E5)); // 日 has no case
  EXPECT_TRUE(startsWithUpperCase("\xC3\x89t\xC3\xA9"));
  EXPECT_FALSE(startsWithUpperCase("twelve"));
  EXPECT_FALSE(startsWithUpperCase(""));
  EXPECT_FALSE(startsWithUpperCase("\xFF"));
}

// Positions found in the lower-case text lead back to the same characters
// of the text as typed, also where a character changes its length.
TEST(CaseMapping, LowerCasedTextMapsItsPositionsBack) {
  const LowerCased ascii("Hello World");
  EXPECT_EQ(ascii.text(), "hello world");
  EXPECT_EQ(ascii.source(6), 6u);
  EXPECT_EQ(ascii.source(11), 11u);
  EXPECT_EQ(ascii.source(40), 11u);

  // "İ" (2 bytes) becomes "i" and a combining dot (3 bytes); "É" stays 2.
  const std::string typed = "\xC4\xB0stanbul \xC3\x89T\xC3\x89";
  const LowerCased lowered(typed);
  EXPECT_EQ(lowered.text(), toLowerFull(typed));
  const std::size_t word = lowered.text().find("\xC3\xA9t");
  EXPECT_EQ(typed.substr(lowered.source(word)), "\xC3\x89T\xC3\x89");
  EXPECT_EQ(lowered.source(0), 0u);
  EXPECT_EQ(lowered.source(3), 2u);  // after the dotted i: where "s" starts
  EXPECT_EQ(lowered.source(lowered.text().size()), typed.size());
  EXPECT_EQ(lowered.source(lowered.text().size() + 5), typed.size());
}

}  // namespace
}  // namespace textnorm::unicode

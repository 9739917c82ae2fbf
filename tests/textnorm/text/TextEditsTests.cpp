/*
 * Pins down the textnorm::edit string helpers by example: left-to-right non-overlapping
 * replacement, collapsing runs of the space character only, case changes for ASCII letters only,
 * lookup in a lower-case word list in any ASCII case, splitting that keeps empty pieces, joining,
 * and stripping a repeated prefix or suffix.
 */
#include "textnorm/src/text/TextEdits.h"

#include <gtest/gtest.h>

namespace textnorm::edit {
namespace {

TEST(TextEdits, ReplacesNonOverlappingOccurrencesOfTheOriginal) {
  EXPECT_EQ(replaceAll("a . b . c", " .", "."), "a. b. c");
  // The scan takes the first two backquotes; the third stands alone and cannot match, so one quote
  // and one backquote remain.
  EXPECT_EQ(replaceAll("```", "``", "\""), "\"`");
  // a replacement never forms a new match with what precedes it
  EXPECT_EQ(replaceAll("x  .", " .", "."), "x .");
  EXPECT_EQ(replaceAll("none", "``", "\""), "none");
}

TEST(TextEdits, CollapsesOnlySpaceRuns) {
  // Only the space character counts: the tabs stay and break the run, so the spaces on each side
  // of them collapse separately.
  EXPECT_EQ(collapseSpaces("  a   b \t\t c  "), " a b \t\t c ");
  EXPECT_EQ(collapseSpaces(""), "");
}

TEST(TextEdits, ChangesTheCaseOfAsciiLettersOnly) {
  EXPECT_EQ(asciiLower("HTTP://Ex.COM/Ä"), "http://ex.com/Ä");
  EXPECT_EQ(asciiUpper("www.ex.com/ä@1"), "WWW.EX.COM/ä@1");
}

TEST(TextEdits, FindsAWordInALowerCaseListWhateverItsAsciiCase) {
  constexpr std::string_view kWords[]{"call", "dial", "tel"};
  for (std::string_view word : {"call", "Call", "CALL", "dIaL", "tel"}) EXPECT_TRUE(isListedInAnyCase(kWords, word)) << word;
  // Only whole words match: a prefix, a longer word, a trailing space or a non-ASCII letter all
  // fail.
  for (std::string_view word : {"", "cal", "calls", "tél", "TELL", "dial "}) EXPECT_FALSE(isListedInAnyCase(kWords, word)) << word;
  EXPECT_FALSE(isListedInAnyCase({}, "call"));
}

TEST(TextEdits, SplitsAtEveryMarkKeepingEmptyPieces) {
  EXPECT_EQ(splitAt("10:30", ':'), (std::vector<std::string_view>{"10", "30"}));
  // n marks give n + 1 pieces: three colons here give four pieces, three of them empty.
  EXPECT_EQ(splitAt(":a::", ':'), (std::vector<std::string_view>{"", "a", "", ""}));
  EXPECT_EQ(splitAt("none", ':'), (std::vector<std::string_view>{"none"}));
}

TEST(TextEdits, JoinsAndStripsRepeatedAffixes) {
  const std::vector<std::string_view> words{"a", "b", "c"};
  EXPECT_EQ(join(words, " "), "a b c");
  EXPECT_EQ(join(std::vector<std::string_view>{}, " "), "");
  EXPECT_EQ(stripSuffixes("five dollars dollars", " dollars"), "five");
  // An empty affix leaves the text unchanged.
  EXPECT_EQ(stripSuffixes("abc", ""), "abc");
  EXPECT_EQ(stripPrefixes("and and five", "and "), "five");
  // The prefix must sit at the very start; "band" holds "and" only after its first letter and is
  // kept.
  EXPECT_EQ(stripPrefixes("band", "and"), "band");
}

}  // namespace
}  // namespace textnorm::edit

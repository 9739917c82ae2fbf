/*
 * Checks TranscriptText's whitespace trimming, word counting and splitting into user-perceived
 * characters, with Unicode input.
 */
#include "app/Overlays/TranscriptText.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

TEST(TranscriptText, TrimsUnicodeWhiteSpaceAtBothEndsOnly) {
  EXPECT_EQ(TranscriptText::trimmed(" \t\n hello  world \r\n"), "hello  world");
  // No-break, ideographic and thin spaces and the line separator all count as white space.
  EXPECT_EQ(TranscriptText::trimmed("\u00A0\u3000\u2009hi\u2028"), "hi");
  EXPECT_EQ(TranscriptText::trimmed(" \n\t "), "");
  EXPECT_EQ(TranscriptText::trimmed("caf\u00E9"), "caf\u00E9");
}

TEST(TranscriptText, WordsAreRunsOfCharactersThatAreNotWhiteSpace) {
  EXPECT_EQ(TranscriptText::wordCount(""), 0u);
  EXPECT_EQ(TranscriptText::wordCount(" \n "), 0u);
  EXPECT_EQ(TranscriptText::wordCount("one  two\nthree\u00A0four"), 4u);
  // A letter with a combining accent and a pair of regional indicators each count as one word,
  // giving 2.
  EXPECT_EQ(TranscriptText::wordCount("e\u0301 \U0001F1F8\U0001F1EA"), 2u);
}

TEST(TranscriptText, CharactersAreUserPerceived) {
  const auto characters = TranscriptText::characters("\U0001F1F8\U0001F1EA e\u0301!");
  ASSERT_EQ(characters.size(), 4u);
  EXPECT_EQ(characters[0], "\U0001F1F8\U0001F1EA");
  EXPECT_EQ(characters[2], "e\u0301");
  // The end index is exclusive: 0 to 3 joins the first three characters.
  EXPECT_EQ(TranscriptText::joined(characters, 0, 3), "\U0001F1F8\U0001F1EA e\u0301");
  // An end past the last character is held at the end, so 2 to 99 gives the last two.
  EXPECT_EQ(TranscriptText::joined(characters, 2, 99), "e\u0301!");
  EXPECT_TRUE(TranscriptText::isWhitespace(characters[1]));
  EXPECT_FALSE(TranscriptText::isWhitespace(characters[2]));
}

}  // namespace
}  // namespace tolvane

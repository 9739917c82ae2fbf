/*
 * Checks the text helpers behind the transcript's typewriter: the part of a new draft already on
 * screen, the tally of added and changed words, the reveal step, and where a correction pulse
 * begins. The Unicode rows show that a flag, or a letter with a combining accent, counts as one
 * character in offsets.
 */
#include "app/Overlays/TranscriptDiff.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

using TranscriptDiff::Retained;
using TranscriptDiff::WordChange;

// retainedPrefix returns the longest head of the target found anywhere in the displayed text,
// compared without case, with its offset there: "two three" starts at 4 in "one two three".
TEST(TranscriptDiff, RetainedPrefixFindsTheNewHeadInTheOldText) {
  struct Row {
    const char* displayed;
    const char* target;
    Retained expected;
  };
  for (const Row& row : {
           Row{"one two three", "two three four", {"two three", 4}},
           Row{"I think we should go", "I think we could go there", {"I think we ", 0}},
           Row{"hello", "Hello world", {"Hello", 0}},  // the new text's case wins
           Row{"", "anything", {"", 0}},
           Row{"anything", "", {"", 0}},
           Row{"abab", "ab", {"ab", 0}},  // the earliest offset wins a tie
           Row{"x \u00C9t\u00E9", "\u00E9t\u00E9 y", {"\u00E9t\u00E9", 2}},
           Row{"\U0001F1F8\U0001F1EA e\u0301", "\U0001F1F8\U0001F1EA e\u0301 ok", {"\U0001F1F8\U0001F1EA e\u0301", 0}},
       }) {
    SCOPED_TRACE(std::string(row.displayed) + " -> " + row.target);
    EXPECT_EQ(TranscriptDiff::retainedPrefix(row.displayed, row.target), row.expected);
  }
}

TEST(TranscriptDiff, CountsAddedAndChangedWordsAndWhereTheCorrectionStarts) {
  struct Row {
    const char* previous;
    const char* target;
    WordChange expected;
  };
  for (const Row& row : {
           Row{"I think we should go", "I think we could go there", {3, 2, 11}},
           Row{"hello", "Hello world", {1, 0, std::nullopt}},
           Row{"", "the first draft", {3, 0, std::nullopt}},
           Row{"one two three", "two three four", {1, 0, std::nullopt}},
           // The head that scrolled away counts as changed along with the tail.
           Row{"one two three", "two four", {1, 2, 4}},
           Row{"same", "same", {0, 0, std::nullopt}},
           // A flag and a combining accent are one character each.
           Row{"\U0001F1F8\U0001F1EA caf\u00E9 ok", "\U0001F1F8\U0001F1EA cafe\u0301 no", {1, 1, 7}},
       }) {
    SCOPED_TRACE(std::string(row.previous) + " -> " + row.target);
    const WordChange change = TranscriptDiff::countDiff(row.previous, row.target);
    EXPECT_EQ(change, row.expected);
    EXPECT_EQ(change.isEmpty(), row.expected.added == 0 && row.expected.changed == 0);
  }
}

// The step is the remaining count divided by 16, rounded up, and never below 1: 17 gives 2 and 161
// gives 11.
TEST(TranscriptDiff, TheTypewriterCatchesUpInProportionToWhatRemains) {
  EXPECT_EQ(TranscriptDiff::revealStep(0), 1u);
  EXPECT_EQ(TranscriptDiff::revealStep(1), 1u);
  EXPECT_EQ(TranscriptDiff::revealStep(16), 1u);
  EXPECT_EQ(TranscriptDiff::revealStep(17), 2u);
  EXPECT_EQ(TranscriptDiff::revealStep(160), 10u);
  EXPECT_EQ(TranscriptDiff::revealStep(161), 11u);
}

// Offsets past the end fall to the last word's start, and negative ones fall to 0.
TEST(TranscriptDiff, APulseStartsAtTheStartOfTheWordHoldingItsOffset) {
  EXPECT_EQ(TranscriptDiff::wordStart("I think we could go", 13), 11u);
  EXPECT_EQ(TranscriptDiff::wordStart("I think we could go", 11), 11u);
  EXPECT_EQ(TranscriptDiff::wordStart("I think we could go", 99), 17u);
  EXPECT_EQ(TranscriptDiff::wordStart("I think", -4), 0u);
  EXPECT_EQ(TranscriptDiff::wordStart("\U0001F1F8\U0001F1EA e\u0301x", 3), 2u);
}

}  // namespace
}  // namespace tolvane

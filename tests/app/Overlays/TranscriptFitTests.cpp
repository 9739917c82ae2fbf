/*
 * Checks TranscriptFit::fit, which keeps the newest words of a draft that fit in at most three
 * lines of a given width. It reports the text, the line count, whether words were dropped and the
 * content width. Most tests use the fake measurer, whose fixed metrics make widths exact; one uses
 * the Qt measurer on an offscreen application. linearFit restates the word-by-word algorithm, and
 * both random-draft tests require fit to give exactly what it gives.
 */
#include "app/Overlays/TranscriptFit.h"

#include "app/Overlays/TranscriptStyle.h"
#include "platform/text/FakeTextMeasurer.h"
#include "platform/text/QtTextMeasurer.h"
#include "tests/support/QtOffscreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace tolvane {
namespace {

// The fake font at size 10: letters 5 points, spaces 2.5, the caret (a thin
// space and a bar) 10, every line 10 high with 3 between lines.
constexpr double size = 10;

// Numbers from..to joined by single spaces; a two-digit number is 10 points wide at size 10.
std::string words(int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) text += (text.empty() ? "" : " ") + std::to_string(i);
  return text;
}

// Fitting as first written: drop the first word and measure everything
// again until the rest fits, at most 91 measurements.
std::optional<TranscriptFit> linearFit(const std::string& raw, double width, double fontSize,
                                       platform::TextMeasurer& measurer) {
  std::string text = raw;
  const auto first = text.find_first_not_of(" \n\t\r");
  // !(width > 40) also turns a NaN width away.
  if (first == std::string::npos || !(width > 40)) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(" \n\t\r") - first + 1);
  // Only line feeds become spaces; tabs and carriage returns stay inside words.
  for (char& c : text) c = c == '\n' ? ' ' : c;
  std::vector<std::string> list;
  // Splitting on single spaces and skipping empty pieces collapses runs of spaces.
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find(' ', start), text.size());
    if (end > start) list.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  bool trimmed = false;
  // Only the newest 90 words are kept, which counts as trimming.
  if (list.size() > 90) {
    list.erase(list.begin(), list.end() - 90);
    trimmed = true;
  }
  auto joined = [&] {
    std::string s;
    for (const auto& w : list) s += (s.empty() ? "" : " ") + w;
    return s;
  };
  auto lines = [&] {
    // Lines are counted at 4 points less than the width.
    return TranscriptFit::lines(TranscriptFit::measure(joined(), width - 4, fontSize, measurer).height, fontSize,
                                measurer);
  };
  // Drops the oldest word while the text takes four lines or more, but always keeps the last word
  // however many lines it wraps to.
  while (list.size() > 1 && lines() >= 4) {
    list.erase(list.begin());
    trimmed = true;
  }
  const auto count = lines();
  // One line is as wide as its unwrapped text, rounded up, plus 6, capped at the width; more lines
  // take the whole width.
  const double contentWidth =
      count <= 1 ? std::min(std::ceil(TranscriptFit::measure(joined(), std::numeric_limits<double>::infinity(),
                                                              fontSize, measurer)
                                          .width) +
                                6,
                            width)
                 : width;
  // The line count is clamped to 1..3, so an overlong single word reports 3.
  return TranscriptFit{joined(), std::clamp<std::int64_t>(count, 1, 3), trimmed, contentWidth};
}

class TranscriptFitTest : public testing::Test {
protected:
  std::optional<TranscriptFit> fit(const std::string& text, double width) {
    return TranscriptFit::fit(text, width, size, measurer);
  }
  platform::FakeTextMeasurer measurer;
};

TEST_F(TranscriptFitTest, NothingToShowForBlankTextOrNoRoom) {
  EXPECT_FALSE(fit("", 300));
  EXPECT_FALSE(fit(" \n\t \u3000", 300));
  // 40 points is refused and 40.5 accepted; negative and NaN widths are refused too.
  EXPECT_FALSE(fit("hello", 40));
  EXPECT_FALSE(fit("hello", -5));
  EXPECT_FALSE(fit("hello", std::nan("")));
  EXPECT_TRUE(fit("hello", 40.5));
}

TEST_F(TranscriptFitTest, OnlyLineFeedsBecomeSpaces) {
  EXPECT_EQ(fit("one\ntwo", 300)->text, "one two");
  EXPECT_EQ(fit("  one   \n\n two  ", 300)->text, "one two");
  EXPECT_EQ(fit("one\rtwo", 300)->text, "one\rtwo");
  EXPECT_EQ(fit("one\ttwo", 300)->text, "one\ttwo");
}

TEST_F(TranscriptFitTest, KeepsTheNewestNinetyWords) {
  // 91 words: the oldest is dropped to keep 90.
  const auto result = fit(words(10, 100), 1000);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->text, words(11, 100));
  EXPECT_TRUE(result->isTrimmed) << "trimmed although the rest fits in three lines";
  EXPECT_EQ(result->lineCount, 2);
}

TEST_F(TranscriptFitTest, OneLineIsAsWideAsItsTextAndCaret) {
  // "hello" 25 points and the caret 10.
  auto result = fit("hello", 200);
  // 25 + 10 = 35, rounded up plus 6, gives 41.
  EXPECT_EQ(*result, (TranscriptFit{"hello", 1, false, 41}));
  // 45 points of text in a 46-point line: the width is capped at the room there is.
  result = fit("hellooo", 50);
  // 45 + 6 = 51 is capped at 50.
  EXPECT_EQ(*result, (TranscriptFit{"hellooo", 1, false, 50}));
}

TEST_F(TranscriptFitTest, TwoOrThreeLinesTakeTheWholeWidth) {
  // At 100 points the test's own note puts 7 of these words on a line, so 16 words make 3 lines
  // and 26 need trimming.
  auto result = fit(words(10, 25), 100);  // 16 words of 12.5 points: 7 to a line
  ASSERT_TRUE(result);
  EXPECT_EQ(result->lineCount, 3);
  EXPECT_FALSE(result->isTrimmed);
  EXPECT_EQ(result->contentWidth, 100);
  result = fit(words(10, 35), 100);
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->isTrimmed);
  EXPECT_EQ(result->lineCount, 3);
  EXPECT_EQ(result->text.substr(result->text.size() - 2), "35") << "the newest words stay";
}

TEST_F(TranscriptFitTest, ASingleOverlongWordStaysAsThreeLines) {
  const std::string word(100, 'x');
  EXPECT_EQ(*fit(word, 100), (TranscriptFit{word, 3, false, 100}));
  // "a" and "b" are dropped, since the word alone already takes three lines.
  EXPECT_EQ(*fit("a b " + word, 100), (TranscriptFit{word, 3, true, 100}));
}

// The halving search gives what dropping one word at a time gives.
TEST_F(TranscriptFitTest, MatchesTheWordByWordLoopOnRandomDrafts) {
  // A fixed seed keeps every round reproducible; widths from 30 reach below the 40-point refusal,
  // and the four font sizes rotate.
  std::mt19937 random(24);
  const std::vector<double> sizes = {13, 16, 19, 23};
  for (int round = 0; round < 400; ++round) {
    std::string draft;
    const int count = std::uniform_int_distribution<int>(1, 120)(random);
    for (int i = 0; i < count; ++i) {
      // One to three spaces before each word exercise the collapsing of runs and leading blanks.
      draft += std::string(static_cast<std::size_t>(std::uniform_int_distribution<int>(1, 3)(random)), ' ');
      draft += std::string(static_cast<std::size_t>(std::uniform_int_distribution<int>(1, 14)(random)),
                           static_cast<char>('a' + i % 26));
    }
    const double width = std::uniform_real_distribution<double>(30, 600)(random);
    const double fontSize = sizes[static_cast<std::size_t>(round) % sizes.size()];
    SCOPED_TRACE(draft + " @ " + std::to_string(width));
    EXPECT_EQ(TranscriptFit::fit(draft, width, fontSize, measurer), linearFit(draft, width, fontSize, measurer));
  }
}

TEST(TranscriptFitQt, RealFontsFitLikeTheWordByWordLoop) {
  test::ensureOffscreenApplication();
  platform::QtTextMeasurer measurer;
  const auto one = TranscriptFit::fit("hello world", 300, 16, measurer);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->lineCount, 1);
  // A width of 1e9 measures the text unwrapped.
  const double measured = TranscriptFit::measure("hello world", 1e9, 16, measurer).width;
  EXPECT_EQ(one->contentWidth, std::ceil(measured) + 6);
  EXPECT_GT(one->contentWidth, 60);

  std::mt19937 random(7);
  const std::vector<std::string> vocabulary = {"the", "quick", "brown", "fox", "jumps", "over", "a", "lazy",
                                               "dog", "dictation", "runs", "locally", "on", "this", "computer"};
  for (int round = 0; round < 12; ++round) {
    std::string draft;
    for (int i = 0; i < 20 + round * 8; ++i) {
      draft += vocabulary[std::uniform_int_distribution<std::size_t>(0, vocabulary.size() - 1)(random)] + " ";
    }
    const double width = 200 + 30 * round;
    EXPECT_EQ(TranscriptFit::fit(draft, width, 16, measurer), linearFit(draft, width, 16, measurer)) << draft;
  }
  // 201 words with the 400-letter word the oldest, so the 90-word cap removes it.
  const auto many = TranscriptFit::fit(std::string(400, 'w') + " " + words(1, 200), 400, 23, measurer);
  ASSERT_TRUE(many);
  EXPECT_TRUE(many->isTrimmed);
  EXPECT_EQ(many->lineCount, 3);
}

}  // namespace
}  // namespace tolvane

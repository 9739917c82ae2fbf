// The deterministic measurer tests use in place of real fonts.

#include "platform/text/FakeTextMeasurer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

// Keeps only each line's text, so cases compare against plain string lists.
std::vector<std::string> lineTexts(const TextLayout& layout) {
  std::vector<std::string> texts;
  for (const auto& line : layout.lines) texts.push_back(line.text);
  return texts;
}

TEST(FakeTextMeasurerTest, MetricsAndWidthsFollowThePointSize) {
  FakeTextMeasurer measurer;
  EXPECT_EQ(measurer.metrics(Font{10}), (FontMetrics{8, 2, 0}));
  // At 10 points a letter is 5 wide, accented ones too, a space 2.5 and a CJK character 10, so "a
  // b" is 5 + 2.5 + 5 = 12.5.
  EXPECT_DOUBLE_EQ(FakeTextMeasurer::width("abc", Font{10}), 15);
  EXPECT_DOUBLE_EQ(FakeTextMeasurer::width("a b", Font{10}), 12.5);
  EXPECT_DOUBLE_EQ(FakeTextMeasurer::width("東京", Font{10}), 20);
  EXPECT_DOUBLE_EQ(FakeTextMeasurer::width("é", Font{10}), 5);
}

TEST(FakeTextMeasurerTest, WrapsAtSpacesAndBreaksLongWords) {
  FakeTextMeasurer measurer;
  const Font font{10};
  struct Case {
    const char* name;
    std::string text;
    double maxWidth;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"fits", "one two", 100, {"one two"}},
      {"wraps at the space", "one two three", 40, {"one two", "three"}},
      {"exact fit stays", "aaaa bbbb", 42.5, {"aaaa bbbb"}},
      {"long word broken", "abcdefghij", 20, {"abcd", "efgh", "ij"}},
      {"line feed breaks", "one\ntwo", 100, {"one", "two"}},
      {"empty text is one empty line", "", 100, {""}},
      {"runs of spaces collapse at breaks", "one    two", 20, {"one", "two"}},
  };
  for (const auto& c : cases) EXPECT_EQ(lineTexts(measurer.layout(c.text, font, c.maxWidth, 0)), c.lines) << c.name;
}

TEST(FakeTextMeasurerTest, LinesStackWithTheirSpacing) {
  FakeTextMeasurer measurer;
  const auto layout = measurer.layout("one two three", Font{10}, 40, 3);
  ASSERT_EQ(layout.lines.size(), 2u);
  // Lines are 10 high and the second starts at 10 + 3 = 13, making the height 23; the width 32.5
  // is the wider line, "one two".
  EXPECT_EQ(layout.lines[0].frame, (Rect{0, 0, 32.5, 10}));
  EXPECT_EQ(layout.lines[0].baseline, 8);
  EXPECT_EQ(layout.lines[1].frame, (Rect{0, 13, 25, 10}));
  EXPECT_EQ(layout.size, (Size{32.5, 23}));
}

}  // namespace
}  // namespace platform

// Measuring with real fonts (DejaVu Sans, or a rounded family when one is
// installed): sizes grow with the point size, text wraps into the width and
// the laid-out lines hold the whole text.

#include "platform/text/QtTextMeasurer.h"

#include "platform/text/QtFonts.h"
#include "tests/support/QtOffscreen.h"

#include <QFontInfo>
#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

class QtTextMeasurerTest : public testing::Test {
protected:
  static void SetUpTestSuite() { tolvane::test::ensureOffscreenApplication(); }
  QtTextMeasurer measurer;
};

TEST_F(QtTextMeasurerTest, UsesAnInstalledFamily) {
  const QFont font = qtFont(Font{16}, 72);
  EXPECT_EQ(QFontInfo(font).family(), textFontFamily());
  EXPECT_DOUBLE_EQ(font.pointSizeF(), 16);
  EXPECT_DOUBLE_EQ(qtFont(Font{16}, 96).pointSizeF(), 12);
}

TEST_F(QtTextMeasurerTest, MetricsScaleWithThePointSize) {
  const FontMetrics small = measurer.metrics(Font{13});
  const FontMetrics large = measurer.metrics(Font{26});
  EXPECT_GT(small.ascender, 0);
  EXPECT_GT(small.descender, 0);
  EXPECT_NEAR(large.ascender, 2 * small.ascender, 1.5);
  EXPECT_NEAR(large.lineHeight(), 2 * small.lineHeight(), 2.5);
}

TEST_F(QtTextMeasurerTest, WrapsWithinTheWidthAndKeepsEveryWord) {
  const std::string text = "the quick brown fox jumps over the lazy dog again and again";
  const auto single = measurer.layout(text, Font{16}, 1e9, 0);
  ASSERT_EQ(single.lines.size(), 1u);
  const auto wrapped = measurer.layout(text, Font{16}, 150, 4);
  ASSERT_GT(wrapped.lines.size(), 2u);
  std::string joined;
  for (const auto& line : wrapped.lines) {
    EXPECT_LE(line.frame.width, 150.5);
    joined += (joined.empty() ? "" : " ") + line.text;
  }
  EXPECT_EQ(joined, text);
  // Each line sits its height plus the spacing below the one before.
  for (std::size_t i = 1; i < wrapped.lines.size(); ++i) {
    EXPECT_NEAR(wrapped.lines[i].frame.y, wrapped.lines[i - 1].frame.maxY() + 4, 1e-6);
  }
  EXPECT_NEAR(wrapped.size.height, wrapped.lines.back().frame.maxY(), 1e-6);
  EXPECT_EQ(measurer.layout("one\ntwo", Font{16}, 1e9, 0).lines.size(), 2u);
}

}  // namespace
}  // namespace platform

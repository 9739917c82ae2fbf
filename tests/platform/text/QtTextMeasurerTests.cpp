// Measuring with real fonts (DejaVu Sans, or a rounded family when one is
// installed): sizes grow with the point size, text wraps into the width and
// the laid-out lines hold the whole text.

#include "platform/text/QtTextMeasurer.h"

#include "platform/graphics/QPainterRenderer.h"
#include "platform/text/QtFonts.h"
#include "tests/support/QtOffscreen.h"

#include <QFontInfo>
#include <gtest/gtest.h>

#include <algorithm>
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

// What is measured is what the renderer draws, whatever the screen's resolution.
TEST_F(QtTextMeasurerTest, MeasuredWidthIsTheDrawnWidth) {
  const std::string text = "hello world";
  const double width = measurer.layout(text, Font{16}, 1e9, 0).size.width;
  DisplayList list;
  list.text(text, {0, 20}, Font{16}, Color::black());
  const QImage image = QPainterRenderer().renderImage(list, {200, 30});
  int right = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(image.pixel(x, y)) > 60) right = std::max(right, x + 1);
    }
  }
  EXPECT_NEAR(right, width, 2.5);
}

}  // namespace
}  // namespace platform

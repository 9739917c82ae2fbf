/*
 * Tests ErrorToastView's line layout, fitted height, drawing and accessible name, first with a
 * fake text measurer and then with the Qt measurer on an offscreen application, where the drawing
 * is rendered at scale 2, saved under grabs and checked pixel by pixel.
 */
#include "app/Overlays/ErrorToastView.h"

#include "app/Overlays/ErrorToastStyle.h"
#include "platform/appearance/Appearance.h"
#include "platform/graphics/QPainterRenderer.h"
#include "platform/text/FakeTextMeasurer.h"
#include "platform/text/QtTextMeasurer.h"
#include "tests/support/QtOffscreen.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace tolvane {
namespace {

TEST(ErrorToastView, MessageIsCutAtThreeLinesWithAnEllipsis) {
  platform::FakeTextMeasurer text;  // 8 points a letter at 16 points
  // 460 − 36 − 17 − 10 = 397 points of text: 49 letters a line.
  const std::string word(30, 'w');
  std::string message;
  // Eight 30-letter words: two of them plus a space need 61 letters, more than 49, so each word
  // takes its own line and the cut falls after the third.
  for (int i = 0; i < 8; ++i) message += word + " ";
  const ErrorToastView view(message, 16, text);
  const auto lines = view.lines(397);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, word);
  EXPECT_EQ(lines[2].text, word + "\u2026");
  // 26 points of padding, three 16-point lines and two 3-point gaps: 80.
  EXPECT_EQ(view.fittingHeight(460), 26 + 3 * 16 + 2 * 3);
  // One 16-point line is shorter than the 17-point glyph, so the glyph sets the height: 26 + 17 =
  // 43.
  EXPECT_EQ(ErrorToastView("short", 16, text).fittingHeight(460), 26 + 17) << "at least the glyph's height";
  // An explicit newline breaks the line even though both words would fit on one.
  EXPECT_EQ(ErrorToastView("two\nlines", 13, text).lines(397).size(), 2u);
}

TEST(ErrorToastView, ATextLikeMarkupIsDrawnAsItIs) {
  platform::FakeTextMeasurer text;
  const ErrorToastView view("<b>bold</b> &amp;", 16, text);
  bool found = false;
  // Any text item carrying the raw string counts, so the markup is neither parsed nor escaped.
  const platform::DisplayList drawing = view.draw({460, 43}, false);
  for (const auto& item : drawing.items()) {
    if (const auto* run = std::get_if<platform::TextItem>(&item.value)) found = found || run->text == "<b>bold</b> &amp;";
  }
  EXPECT_TRUE(found);
  EXPECT_EQ(view.accessibleName(), "Dictation failed. <b>bold</b> &amp;");
}

TEST(ErrorToastViewGrab, ALongMessageShowsThreeLinesAndTheGlyph) {
  test::ensureOffscreenApplication();
  platform::QtTextMeasurer measurer;
  std::string message;
  for (int i = 0; i < 12; ++i) message += "The recognizer could not read the model file. ";
  const ErrorToastView view(message, 16, measurer);
  const auto lines = view.lines(460 - 36 - 17 - 10);
  ASSERT_EQ(lines.size(), 3u);
  // The ellipsis is three bytes in UTF-8, hence the last three bytes.
  EXPECT_EQ(lines[2].text.substr(lines[2].text.size() - 3), "\u2026");
  const platform::Size canvas{460, view.fittingHeight(460)};
  EXPECT_LT(canvas.height, 26 + 4 * 19) << "three lines of text, not more";
  const QImage image =
      platform::QPainterRenderer(platform::labelColor(false)).renderImage(view.draw(canvas, false), canvas, 2);
  std::filesystem::create_directories("grabs");
  image.save("grabs/failure-notice.png");
  // The glyph is drawn in the alert colour at the leading edge.
  int alert = 0;
  for (int y = 0; y < image.height(); ++y) {
    // Pixels 36 to 69 are 18 to 34.5 points from the leading edge at scale 2.
    for (int x = 36; x < 36 + 34; ++x) {
      const QColor c = image.pixelColor(x, y);
      // Opaque, strongly red and weakly green pixels count as the alert colour.
      if (c.alpha() > 200 && c.red() > 120 && c.green() < 90) ++alert;
    }
  }
  EXPECT_GT(alert, 20);
  // Text reaches the third line and nothing is drawn below it.
  const int bottomOfText = static_cast<int>((13 + lines[2].frame.maxY()) * 2);
  int below = 0;
  for (int y = bottomOfText + 4; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) below += image.pixelColor(x, y).alpha() > 30 ? 1 : 0;
  }
  EXPECT_EQ(below, 0);
}

}  // namespace
}  // namespace tolvane

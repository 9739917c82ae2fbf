// Symbols drawn by us: every named symbol draws inside its square in the
// given colour; an unknown name answers none.

#include "platform/symbols/SymbolImages.h"

#include "platform/graphics/QPainterRenderer.h"
#include "tests/support/QtOffscreen.h"

#include <QImage>
#include <gtest/gtest.h>

namespace platform {
namespace {

// Any name outside the symbol set, the empty name included, gives no drawing.
TEST(SymbolImagesTest, UnknownNamesAnswerNone) {
  EXPECT_FALSE(symbolDrawing("no.such.symbol", {0, 0, 20, 20}, Color::white()));
  EXPECT_FALSE(symbolDrawing("", {0, 0, 20, 20}, Color::white()));
}

TEST(SymbolImagesTest, EveryNamedSymbolInksItsSquareInItsColour) {
  tolvane::test::ensureOffscreenApplication();
  const std::vector<std::string> expected = {"exclamationmark.triangle.fill",
                                             "frying.pan.fill",
                                             "minus.circle.fill",
                                             "music.note",
                                             "pawprint.circle.fill",
                                             "pawprint.fill",
                                             "pianokeys",
                                             "scope",
                                             "soccerball",
                                             "tennisball.fill",
                                             "trash",
                                             "waveform"};
  // The list is compared in full and in order, so adding or renaming a symbol means updating it
  // here.
  EXPECT_EQ(symbolNames(), expected);
  for (const auto& name : symbolNames()) {
    // A wide rectangle: the symbol fills the centred square.
    const auto drawing = symbolDrawing(name, {0, 0, 64, 32}, Color::rgb(1, 0.5, 0));
    ASSERT_TRUE(drawing) << name;
    const QImage image = QPainterRenderer().renderImage(*drawing, {64, 32});
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 64; ++x) {
        const QColor pixel = image.pixelColor(x, y);
        // Pixels under half opacity are skipped, so anti-aliased fringes neither count as ink nor
        // fail the colour check.
        if (pixel.alpha() < 128) continue;
        (x >= 16 && x < 48 ? inside : outside) += 1;
        // The colour has no blue, so every inked pixel must have blue 0.
        EXPECT_EQ(pixel.blue(), 0) << name;
      }
    // More than 40 inked pixels must fall inside the square, and none outside it.
    EXPECT_GT(inside, 40) << name;
    EXPECT_EQ(outside, 0) << name;
  }
}

}  // namespace
}  // namespace platform

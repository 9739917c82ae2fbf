// The overlays' glass where the compositor blurs, drawn over a white and a
// black desktop: its text colours hold their contrast on both, and the
// desktop still shows through (the glass is not simply made opaque).

#include "app/Overlays/OverlayGlass.h"

#include "TolvaneKit/Glass/TolvaneGlass.h"
#include "platform/graphics/QPainterRenderer.h"
#include "tests/support/QtOffscreen.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace tolvane {
namespace {

QColor glassCentreOver(QColor desktop, bool dark) {
  const platform::Size size{120, 60};
  QImage image(120, 60, QImage::Format_ARGB32_Premultiplied);
  image.fill(desktop);
  QPainter painter(&image);
  painter.drawImage(0, 0, platform::QPainterRenderer().renderImage(
                              OverlayGlass::backdrop(size, 16, platform::Backdrop::blur, dark), size, 1));
  painter.end();
  return image.pixelColor(60, 30);
}

TEST(OverlayGlassTest, WhereTheCompositorBlursTheInksHoldAndTheDesktopShowsThrough) {
  test::ensureOffscreenApplication();
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    const double density = OverlayGlass::blurredDensity(dark);
    EXPECT_LT(density, kit::TolvaneGlass::standInOpacity);
    const platform::Color standIn = dark ? kit::Dizuruvi::void_ : kit::Dizuruvi::mist;
    for (const auto& ink : OverlayGlass::inks(dark)) {
      for (const auto desktop : {platform::Color::white(), platform::Color::black()}) {
        EXPECT_GE(kit::TolvaneGlass::inkContrast(ink, standIn, density, desktop), ink.contrast);
      }
    }
    const QColor overWhite = glassCentreOver(Qt::white, dark), overBlack = glassCentreOver(Qt::black, dark);
    EXPECT_GE(overWhite.lightness() - overBlack.lightness(), 20) << "the blurred desktop's light shows";
    EXPECT_EQ(overWhite.lightness() > 128, !dark) << "the glass takes the appearance's lightness";
  }
}

}  // namespace
}  // namespace tolvane

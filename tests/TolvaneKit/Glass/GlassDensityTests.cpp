// The density the glass takes where the compositor blurs, checked against the
// painter: each ink drawn over the glass at the density found, on desktops
// from black to white, read back from the pixels. At that density every ink
// holds its contrast; two 8-bit steps thinner (the painter rounds a little
// differently now and then), some desktop takes it below.

#include "TolvaneKit/Glass/GlassDensity.h"

#include "TolvaneKit/Dizuruvi/Dizuruvi.h"
#include "TolvaneKit/Glass/TolvaneGlass.h"
#include "tests/support/InkContrast.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tolvane::kit {
namespace {

using platform::Color;
using TolvaneGlass::GlassInk;

QColor qt(const Color& colour) {
  return QColor::fromRgbF(static_cast<float>(colour.red), static_cast<float>(colour.green),
                          static_cast<float>(colour.blue), static_cast<float>(colour.alpha));
}

// The lowest contrast `ink` shows, as the painter draws it, over the glass of
// `standIn` at `density` on greys from black to white.
double lowestPaintedContrast(const GlassInk& ink, const Color& standIn, double density) {
  double lowest = 100;
  for (int grey = 0; grey <= 255; grey += 15) {
    QImage ground(1, 1, QImage::Format_ARGB32_Premultiplied);
    ground.fill(QColor(grey, grey, grey));
    {
      QPainter painter(&ground);
      painter.fillRect(0, 0, 1, 1, qt(standIn.withOpacity(density)));
      painter.fillRect(0, 0, 1, 1, qt(TolvaneGlass::bodyTint));
    }
    QImage text = ground;
    {
      QPainter painter(&text);
      painter.fillRect(0, 0, 1, 1, qt(ink.colour));
    }
    lowest = std::min(lowest, test::contrastRatio(text.pixelColor(0, 0), ground.pixelColor(0, 0)));
  }
  return lowest;
}

TEST(GlassDensityTest, TheLeastDensityHoldsEveryInkOverEveryDesktopAndNoThinnerOneDoes) {
  struct Case {
    const char* name;
    std::vector<GlassInk> inks;
    Color standIn;
  };
  const Case cases[] = {
      {"light label text on the dark glass", {{Color::white(0.85 * 0.92), 4.5}}, Dizuruvi::void_},
      {"dark label text on the light glass", {{Color::black(0.85 * 0.92), 4.5}}, Dizuruvi::mist},
      {"dimmed light text", {{Color::white(0.85 * 0.6), 3}}, Dizuruvi::void_},
      {"a light colour and dimmed text together",
       {{Color::rgb(1.0, 0.54, 0.50), 4.5}, {Color::white(0.5), 3}},
       Dizuruvi::void_},
      {"a dark colour on the light glass", {{Color::rgb(0.04, 0.40, 0.26), 4.5}}, Dizuruvi::mist},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double density = TolvaneGlass::leastDensity(c.inks, c.standIn);
    ASSERT_GT(density, 0);
    ASSERT_LT(density, 1);
    const double thinner = density - 2.0 / 255;
    bool failsThinner = false;
    for (const GlassInk& ink : c.inks) {
      EXPECT_GE(lowestPaintedContrast(ink, c.standIn, density), ink.contrast);
      for (double denser = density; denser <= 1; denser += 16.0 / 255) {
        EXPECT_GE(TolvaneGlass::inkContrast(ink, c.standIn, denser, Color::white()), ink.contrast);
        EXPECT_GE(TolvaneGlass::inkContrast(ink, c.standIn, denser, Color::black()), ink.contrast);
      }
      failsThinner = failsThinner || lowestPaintedContrast(ink, c.standIn, thinner) < ink.contrast;
    }
    EXPECT_TRUE(failsThinner) << "a thinner glass would do: " << density;
  }
}

TEST(GlassDensityTest, AnInkThatNoGlassCarriesAsksForTheOpaqueStandIn) {
  // This grey has not 4.5:1 with either stand-in, however dense.
  const std::vector<GlassInk> grey{{Color::rgb(0.45, 0.45, 0.45), 4.5}};
  EXPECT_EQ(TolvaneGlass::leastDensity(grey, Dizuruvi::void_), 1);
  EXPECT_EQ(TolvaneGlass::leastDensity(grey, Dizuruvi::mist), 1);
}

}  // namespace
}  // namespace tolvane::kit

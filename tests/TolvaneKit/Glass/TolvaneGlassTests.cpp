// The glass container drawn offscreen (kept as grabs/glass-*.png) and
// checked pixel by pixel: transparent corners, a rim brighter at the top,
// the tint of each backdrop at the centre, opacity that never touches the
// content, and content clipped to the rounded corners.

#include "TolvaneKit/Glass/TolvaneGlass.h"

#include "TolvaneKit/Glass/GlassEdgeHighlightView.h"
#include "platform/graphics/QPainterRenderer.h"
#include "tests/support/QtOffscreen.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

namespace tolvane::kit {
namespace {

// Content that paints itself solid red.
class RedContent final : public QWidget {
protected:
  // Solid red content makes clipping and any fading visible as plain pixel values.
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::red); }
};

// Starts from a fully transparent premultiplied image so that pixels the widget does not paint
// keep alpha 0; children are drawn too, and the image is saved under grabs for inspection.
QImage grab(QWidget& widget, const std::string& name) {
  QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  std::filesystem::create_directories("grabs");
  image.save(QString::fromStdString("grabs/" + name + ".png"));
  return image;
}

// `over` composited over `under` (straight alpha, 0…1 each).
platform::Color over(const platform::Color& top, const platform::Color& under) {
  // Source-over with straight alpha: the result's alpha is top + under × (1 − top), and each
  // channel is the alpha-weighted mix divided by that alpha, with 0 when both are transparent so
  // nothing is divided by zero.
  const double a = top.alpha + under.alpha * (1 - top.alpha);
  auto mix = [&](double t, double u) { return a > 0 ? (t * top.alpha + u * under.alpha * (1 - top.alpha)) / a : 0; };
  return platform::Color::rgb(mix(top.red, under.red), mix(top.green, under.green), mix(top.blue, under.blue), a);
}

class TolvaneGlassTest : public testing::Test {
protected:
  static void SetUpTestSuite() { test::ensureOffscreenApplication(); }
};

TEST_F(TolvaneGlassTest, BodyTintAndMaterial) {
  EXPECT_EQ(TolvaneGlass::bodyTint, platform::Color::rgb(0.04, 0.05, 0.08, 0.05));
  EXPECT_EQ(TolvaneGlass::material, 15);
}

TEST_F(TolvaneGlassTest, GlassOf200By80HasClearCornersABrightTopRimAndTheTintInside) {
  struct Case {
    platform::Backdrop backdrop;
    const char* name;
    platform::Color centre;
  };
  const platform::Color tint = TolvaneGlass::bodyTint;
  const Case cases[] = {
      {platform::Backdrop::blur, "blur", over(tint, Dizuruvi::void_.withOpacity(TolvaneGlass::backingDensity()))},
      {platform::Backdrop::translucent, "translucent",
       over(tint, Dizuruvi::void_.withOpacity(TolvaneGlass::standInOpacity))},
      {platform::Backdrop::opaque, "opaque", over(tint, Dizuruvi::void_)},
  };
  for (const auto& c : cases) {
    std::unique_ptr<GlassBacking> glass(TolvaneGlass::backing(new QWidget));
    glass->setBackdrop(c.backdrop);
    glass->resize(200, 80);
    const QImage image = grab(*glass, std::string("glass-") + c.name);
    for (const QPoint corner : {QPoint(0, 0), QPoint(199, 0), QPoint(0, 79), QPoint(199, 79)}) {
      EXPECT_EQ(image.pixelColor(corner).alpha(), 0) << c.name;
    }
    const QColor top = image.pixelColor(100, 0);
    const QColor bottom = image.pixelColor(100, 79);
    EXPECT_GT(top.lightness(), bottom.lightness()) << c.name;
    // An opaque backing is already at full alpha at both edges, so only its lightness can show the
    // rim.
    if (c.backdrop != platform::Backdrop::opaque) {
      EXPECT_GT(top.alpha(), bottom.alpha()) << c.name;
    }
    const QColor centre = image.pixelColor(100, 40);
    // Tolerance of two 8-bit steps; colour is checked only above half alpha, where premultiplied
    // storage still keeps enough precision to read it back.
    EXPECT_NEAR(centre.alphaF(), c.centre.alpha, 2.0 / 255) << c.name;
    if (c.centre.alpha > 0.5) {
      EXPECT_NEAR(centre.redF(), c.centre.red, 2.0 / 255) << c.name;
      EXPECT_NEAR(centre.blueF(), c.centre.blue, 2.0 / 255) << c.name;
    }
  }
}

TEST_F(TolvaneGlassTest, TheStandInIsDenseWhateverTheOpacity) {
  auto centreAlpha = [](platform::Backdrop backdrop, double opacity) {
    std::unique_ptr<GlassBacking> glass(TolvaneGlass::backing(new QWidget, 12, opacity));
    glass->setBackdrop(backdrop);
    glass->resize(200, 80);
    return grab(*glass, "glass-opacity").pixelColor(100, 40).alphaF();
  };
  for (const auto backdrop : {platform::Backdrop::blur, platform::Backdrop::translucent}) {
    EXPECT_NEAR(centreAlpha(backdrop, 0.3), centreAlpha(backdrop, 0.85), 1.0 / 255);
  }
  EXPECT_GT(centreAlpha(platform::Backdrop::translucent, 0.3), 0.94) << "only a trace of the desktop shows through";
  const QImage overlay = platform::QPainterRenderer().renderImage(
      TolvaneGlass::backdropDrawing({200, 80}, 12, platform::Backdrop::translucent, false, 0), {200, 80}, 1);
  EXPECT_GT(overlay.pixelColor(100, 40).alphaF(), 0.94) << "the light stand-in as well";

  // Content is never faded by the opacity.
  std::unique_ptr<GlassBacking> faint(TolvaneGlass::backing(new RedContent, 12, 0.1));
  faint->setBackdrop(platform::Backdrop::translucent);
  faint->resize(200, 80);
  const QColor red = grab(*faint, "glass-faint-content").pixelColor(100, 40);
  EXPECT_EQ(red.alpha(), 255);
  EXPECT_EQ(red.red(), 255);
}

// With radius 20, (1, 1) and (198, 78) lie outside the corner arcs, while (20, 1) is where the top
// edge turns straight and must stay unclipped.
TEST_F(TolvaneGlassTest, ContentIsClippedToTheRoundedCorners) {
  std::unique_ptr<GlassBacking> glass(TolvaneGlass::backing(new RedContent, 20));
  glass->resize(200, 80);
  const QImage image = grab(*glass, "glass-clipped-content");
  EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0);
  EXPECT_EQ(image.pixelColor(198, 78).alpha(), 0);
  EXPECT_EQ(image.pixelColor(100, 40), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(20, 1).red(), 255);  // the straight edge is not clipped
}

// Resizing twice checks that content and rim follow the latest size, not the first one, and that
// the rim keeps its radius of 10.
TEST_F(TolvaneGlassTest, ResizedContainerKeepsContentAndRimFillingIt) {
  std::unique_ptr<GlassBacking> glass(TolvaneGlass::backing(new QWidget, 10));
  glass->resize(200, 80);
  glass->resize(320, 120);
  // A hidden widget takes its new size when it is next drawn or shown.
  const QImage image = grab(*glass, "glass-resized");
  EXPECT_EQ(glass->content()->geometry(), QRect(0, 0, 320, 120));
  EXPECT_EQ(glass->rim()->geometry(), QRect(0, 0, 320, 120));
  EXPECT_EQ(glass->rim()->cornerRadius(), 10);
  // Back to front: content below the rim.
  EXPECT_EQ(glass->children().indexOf(glass->content()), 0);
  EXPECT_GT(image.pixelColor(160, 0).alpha(), 100);  // the rim follows the new top edge
}

// childAt finds the content even on the top edge where the rim is drawn, so the rim does not catch
// the hit.
TEST_F(TolvaneGlassTest, ClicksOnTheRimReachTheContent) {
  std::unique_ptr<GlassBacking> glass(TolvaneGlass::backing(new QWidget));
  glass->resize(200, 80);
  glass->show();
  EXPECT_EQ(glass->childAt(100, 0), glass->content());
  EXPECT_EQ(glass->childAt(100, 40), glass->content());
}

}  // namespace
}  // namespace tolvane::kit

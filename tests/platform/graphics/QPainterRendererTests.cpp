// The QPainter back end drawing display lists into images, checked by pixel.

#include "platform/graphics/QPainterRenderer.h"


#include "tests/platform/graphics/ReferenceGaussian.h"
#include "tests/support/QtOffscreen.h"

#include <QColor>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>
#include <memory>
#include <random>

namespace platform {
namespace {

QColor at(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

class QPainterRendererTest : public testing::Test {
protected:
  static void SetUpTestSuite() { tolvane::test::ensureOffscreenApplication(); }
  QPainterRenderer renderer{Color::rgb(0, 1, 0)};
};

TEST_F(QPainterRendererTest, FillsStrokesAndResolvesTheLabelColour) {
  DisplayList list;
  list.fill(Path::rect({0, 0, 10, 10}), Color::rgb(1, 0, 0));
  list.fill(Path::rect({10, 0, 10, 10}), Color::label(0.5));
  list.stroke(Path::line({0, 15}, {20, 15}), Color::rgb(0, 0, 1), {2});
  const QImage image = renderer.renderImage(list, {20, 20});
  EXPECT_EQ(at(image, 5, 5), QColor(255, 0, 0));
  EXPECT_EQ(at(image, 15, 5).green(), 255);
  EXPECT_NEAR(at(image, 15, 5).alpha(), 128, 1);
  EXPECT_EQ(at(image, 10, 15).blue(), 255);
  EXPECT_EQ(at(image, 10, 18).alpha(), 0);
}

TEST_F(QPainterRendererTest, ImageIsScaledToPixelsPerPoint) {
  DisplayList list;
  list.fill(Path::rect({0, 0, 5, 5}), Color::rgb(1, 0, 0));
  const QImage image = renderer.renderImage(list, {10, 10}, 2);
  EXPECT_EQ(image.size(), QSize(20, 20));
  EXPECT_EQ(at(image, 9, 9).alpha(), 255);
  EXPECT_EQ(at(image, 10, 10).alpha(), 0);
}

TEST_F(QPainterRendererTest, GradientStopsAtOnePlaceMakeAStepInOrder) {
  DisplayList list;
  list.fill(Path::rect({0, 0, 100, 10}),
            LinearGradient{{0, 0}, {100, 0},
                           {{0, Color::rgb(1, 0, 0)}, {0.5, Color::rgb(1, 0, 0)}, {0.5, Color::rgb(0, 0, 1)}, {1, Color::rgb(0, 0, 1)}}});
  const QImage image = renderer.renderImage(list, {100, 10});
  EXPECT_EQ(at(image, 45, 5), QColor(255, 0, 0));
  EXPECT_EQ(at(image, 55, 5), QColor(0, 0, 255));
}

TEST_F(QPainterRendererTest, LayerClipsAndGroupOpacity) {
  DisplayList inner;
  inner.fill(Path::rect({0, 0, 30, 30}), Color::rgb(1, 0, 0));
  inner.fill(Path::rect({10, 10, 30, 30}), Color::rgb(1, 0, 0));
  Layer layer = inner.takeAsLayer();
  layer.opacity = 0.5;
  layer.clips.push_back(Path::rect({0, 0, 35, 35}));
  DisplayList list;
  list.layer(layer);
  const QImage image = renderer.renderImage(list, {40, 40});
  // The group fades as one: the overlap is no denser than the rest.
  EXPECT_NEAR(at(image, 5, 5).alpha(), 128, 1);
  EXPECT_NEAR(at(image, 20, 20).alpha(), 128, 1);
  EXPECT_EQ(at(image, 37, 37).alpha(), 0);  // clipped away
}

TEST_F(QPainterRendererTest, ShadowsGlowAroundTheShapeAndFollowTheirOffset) {
  auto render = [&](Point offset) {
    DisplayList inner;
    inner.fill(Path::rect({30, 30, 20, 20}), Color::rgb(1, 1, 1));
    Layer layer = inner.takeAsLayer();
    layer.shadows.push_back({Color::rgb(0, 0, 1), 8, offset});
    DisplayList list;
    list.layer(layer);
    return renderer.renderImage(list, {80, 80});
  };
  const QImage centred = render({});
  EXPECT_EQ(at(centred, 40, 40), QColor(255, 255, 255));
  const QColor halo = at(centred, 40, 53);
  EXPECT_GT(halo.alpha(), 30);
  EXPECT_EQ(halo.red(), 0);
  EXPECT_EQ(halo.blue(), 255);
  EXPECT_NEAR(at(centred, 40, 53).alpha(), at(centred, 40, 26).alpha(), 2);  // symmetric
  EXPECT_EQ(at(centred, 2, 2).alpha(), 0);
  const QImage shifted = render({0, 10});
  EXPECT_GT(at(shifted, 40, 55).alpha(), at(shifted, 40, 25).alpha() + 40);
}

TEST_F(QPainterRendererTest, AMaskFadesTheGroupWithItsShadows) {
  DisplayList inner;
  inner.fill(Path::rect({10, 0, 20, 40}), Color::rgb(1, 1, 1));
  Layer layer = inner.takeAsLayer();
  layer.shadows.push_back({Color::rgb(0, 0, 1), 4, {}});
  layer.mask = LinearGradient{{0, 0}, {0, 20}, {{0, Color::black(0)}, {1, Color::black(1)}}};
  DisplayList list;
  list.layer(layer);
  const QImage image = renderer.renderImage(list, {40, 40}, 2);
  EXPECT_LT(at(image, 40, 0).alpha(), 12) << "hidden at the top";
  EXPECT_NEAR(at(image, 40, 20).alpha(), 128, 12) << "half way down the gradient";
  EXPECT_EQ(at(image, 40, 60), QColor(255, 255, 255)) << "kept past the gradient's end";
  EXPECT_GT(at(image, 16, 60).alpha(), 20) << "the shadow is kept below";
  EXPECT_LT(at(image, 16, 1).alpha(), 3) << "and masked above";
}

TEST_F(QPainterRendererTest, CoordinatesThatAreNotFiniteDrawNothingAndHarmNothing) {
  const double nan = std::nan("");
  DisplayList inner;
  inner.stroke(Path::lines({{0, 0}, {nan, 5}, {1e300, -1e300}}), Color::rgb(1, 0, 0), {2});
  inner.fill(Path::rect({5, 5, 10, 10}), Color::rgb(0, 0, 1));
  Layer layer = inner.takeAsLayer();
  layer.shadows.push_back({Color::rgb(0, 1, 0), 1e12, {nan, INFINITY}});
  layer.blurRadius = nan;
  DisplayList list;
  list.layer(layer);
  const QImage image = renderer.renderImage(list, {20, 20});
  EXPECT_EQ(image.size(), QSize(20, 20));
  EXPECT_EQ(at(image, 10, 10).blue(), 255);
}

TEST_F(QPainterRendererTest, LayerBlurSoftensEdges) {
  DisplayList inner;
  inner.fill(Path::rect({20, 0, 40, 10}), Color::rgb(1, 0, 0));
  Layer layer = inner.takeAsLayer();
  layer.blurRadius = 10;
  DisplayList list;
  list.layer(layer);
  const QImage image = renderer.renderImage(list, {80, 10});
  EXPECT_GT(at(image, 17, 5).alpha(), 20);
  EXPECT_LT(at(image, 22, 5).alpha(), 230);
}

// A blur of radius r spreads as a Gaussian of standard deviation r / 2
// (Qt's own kernel is peakier, so the pixels differ, but not the spread):
// a shape keeps its ink, and its blurred edges come within a few levels
// of the Gaussian's, for the glow's and the flash's radii, on a plain and
// a doubled screen, and wider.
TEST_F(QPainterRendererTest, ABlurSpreadsAsAGaussianOfHalfItsRadius) {
  DisplayList sharp;
  sharp.fill(Path::ellipse({50, 35, 40, 40}), Color::rgb(1, 0.78, 0.46, 0.45));
  sharp.fill(Path::rect({40, 53, 60, 4}), Color::white(0.9));
  sharp.fill(Path::ellipse({66, 38, 10, 10}), Color::rgb(0.72, 0.85, 1));
  const Size size{140, 110};
  for (const auto& [radius, scale] : std::vector<std::pair<double, double>>{{4, 1}, {9, 1}, {14, 1}, {9, 2}, {24, 1}}) {
    SCOPED_TRACE(testing::Message() << "radius " << radius << " scale " << scale);
    DisplayList copy = sharp;
    Layer layer = copy.takeAsLayer();
    layer.blurRadius = radius;
    DisplayList list;
    list.layer(layer);
    const QImage blurred = renderer.renderImage(list, size, scale);
    const QImage sharpAtScale = renderer.renderImage(sharp, size, scale);
    std::vector<std::uint8_t> source;
    for (int y = 0; y < sharpAtScale.height(); ++y) {
      const auto* row = sharpAtScale.constScanLine(y);
      source.insert(source.end(), row, row + sharpAtScale.width() * 4);
    }
    const auto expected = referenceBlur(source, sharpAtScale.width(), sharpAtScale.height(), 4, radius * scale);
    double worst = 0, total = 0, ink = 0, expectedInk = 0;
    for (int y = 0; y < blurred.height(); ++y) {
      const auto* row = blurred.constScanLine(y);
      for (int k = 0; k < blurred.width() * 4; ++k) {
        const double want = expected[static_cast<std::size_t>(y) * blurred.width() * 4 + k];
        worst = std::max(worst, std::abs(row[k] - want));
        total += std::abs(row[k] - want);
        if (k % 4 == 3) {
          ink += row[k];
          expectedInk += want;
        }
      }
    }
    // Qt's blur rounds down at every pass, which thins the faint reaches of
    // a wide blur by a few levels.
    EXPECT_GT(ink / expectedInk, 0.85);
    EXPECT_LE(ink / expectedInk, 1);
    EXPECT_LE(worst, 20);
    EXPECT_LE(total / expected.size(), 2);
  }
}

// A translucent shape and a glow drawn by a widget placed inside its window
// land where their points say; so does the shape on an image of two pixels
// per point.
TEST_F(QPainterRendererTest, LayersLandInPlaceInWidgetsAndOnDenserDevices) {
  DisplayList list;
  list.fill(Path::rect({10, 10, 20, 20}), Color::rgb(0, 0, 1, 0.5));
  Layer glow;
  glow.blurRadius = 9;
  glow.items.push_back({FillItem{Path::ellipse({50, 10, 20, 20}), Color::rgb(1, 0, 0, 0.8)}});
  list.layer(glow);

  class Drawing final : public QWidget {
  public:
    Drawing(QWidget* parent, const DisplayList& list, const QPainterRenderer& renderer)
        : QWidget(parent), list_(list), renderer_(renderer) {}
    void paintEvent(QPaintEvent*) override {
      QPainter painter(this);
      renderer_.render(list_, painter);
    }

  private:
    const DisplayList& list_;
    const QPainterRenderer& renderer_;
  };
  QWidget window;
  window.resize(200, 150);
  Drawing drawing(&window, list, renderer);
  drawing.setGeometry(60, 40, 100, 60);
  const QImage grabbed = window.grab().toImage();
  // Blue over the window's grey, red glow over it; grey elsewhere.
  const QRgb square = grabbed.pixel(60 + 20, 40 + 20), glowing = grabbed.pixel(60 + 60, 40 + 20);
  EXPECT_GT(qBlue(square), qRed(square) + 60) << "the translucent square, inside the widget";
  EXPECT_GT(qRed(glowing), qGreen(glowing) + 60) << "the glow, inside the widget";
  for (const QPoint away : {QPoint(20, 20), QPoint(60 + 60, 40 + 20 - 40), QPoint(180, 130)}) {
    const QRgb pixel = grabbed.pixel(away);
    EXPECT_EQ(qRed(pixel), qBlue(pixel)) << "nothing drawn at " << away.x() << "," << away.y();
  }

  QImage dense(200, 120, QImage::Format_ARGB32_Premultiplied);
  dense.fill(Qt::transparent);
  dense.setDevicePixelRatio(2);
  {
    QPainter painter(&dense);
    renderer.render(list, painter);
  }
  EXPECT_GT(qAlpha(dense.pixel(40, 40)), 100) << "the square's middle, in pixels";
  EXPECT_EQ(qAlpha(dense.pixel(70, 40)), 0) << "past the square's right edge, in pixels";
  EXPECT_EQ(qAlpha(dense.pixel(40, 70)), 0) << "below the square, in pixels";
}

// Shapes that cannot be drawn draw nothing and harm nothing beside them:
// points that are not finite, an empty path, a shape far off at huge
// coordinates, a round-capped stroke of no length, a width that is not
// finite.
TEST_F(QPainterRendererTest, ShapesThatCannotBeDrawnHarmNothing) {
  const double nan = std::nan("");
  DisplayList list;
  const StrokeStyle round{2, StrokeStyle::Cap::round, StrokeStyle::Join::round};
  list.stroke(Path::lines({{2, 2}, {nan, 5}, {6, 3}}), Color::rgb(1, 0, 0), round);
  list.fill(Path::lines({{2, 2}, {HUGE_VAL, 5}, {6, 3}}), Color::rgb(1, 0, 0));
  list.fill(Path{}, Color::rgb(1, 0, 0));
  list.stroke(Path{}, Color::rgb(1, 0, 0), round);
  list.fill(Path::rect({1e15, 1e15, 10, 10}), Color::rgb(1, 0, 0, 0.5));
  list.stroke(Path::lines({{-1e15, 3}, {-1e15 + 5, 9}}), Color::rgb(1, 0, 0), round);
  list.stroke(Path::lines({{4, 14}, {9, 16}}), Color::rgb(1, 0, 0), {HUGE_VAL, StrokeStyle::Cap::round});
  list.stroke(Path::line({15.5, 15.5}, {15.5, 15.5}), Color::rgb(1, 0, 0), round);
  list.stroke(Path::lines({{12, 3}, {16, 6}, {12, 9}}), Color::rgb(0, 1, 0), round);
  const QImage image = renderer.renderImage(list, {20, 20});
  EXPECT_GT(at(image, 15, 5).green(), 200) << "the small stroke beside them";
  int red = 0;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) red += at(image, x, y).red();
  }
  EXPECT_EQ(red, 0);
}

// A glow far finer than a pixel is the circle as it is, and drawn at once:
// a blur of a billionth of a point is no reason to work out a profile in
// billionths.
TEST_F(QPainterRendererTest, AGlowFarFinerThanAPixelIsTheCircleItself) {
  const Path circle = Path::ellipse({10, 10, 20, 20});
  DisplayList plain;
  plain.fill(circle, Color::white(0.6));
  const QImage expected = renderer.renderImage(plain, {40, 40}, 2);
  for (const double blur : {1e-3, 1e-9, 1e-300}) {
    Layer glow;
    glow.blurRadius = blur;
    glow.items.push_back({FillItem{circle, Color::white(0.6)}});
    DisplayList list;
    list.layer(glow);
    EXPECT_EQ(renderer.renderImage(list, {40, 40}, 2), expected) << blur;
  }
}

// Repainting part of a surface (the system's clip, as a widget's paint
// event has it) changes nothing outside that part, though the shapes
// reach beyond it.
TEST_F(QPainterRendererTest, ARepaintTouchesOnlyTheRegionBeingRepainted) {
  DisplayList list;
  list.stroke(Path::ellipse({20, 20, 80, 80}), Color::rgb(1, 0, 0, 0.7), {6});
  list.stroke(Path::line({10, 60}, {110, 60}), Color::rgb(0, 0, 1, 0.7), {3});
  Layer glow;
  glow.blurRadius = 14;
  glow.items.push_back({FillItem{Path::ellipse({40, 40, 40, 40}), Color::white(0.6)}});
  list.layer(glow);
  QImage image(120, 120, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  const QRegion part = QRegion(30, 50, 40, 20).united(QRegion(85, 15, 10, 30));
  // Set before the painter begins, as a widget's repaint has it.
  image.paintEngine()->setSystemClip(part);
  {
    QPainter painter(&image);
    renderer.render(list, painter);
  }
  int drawnInside = 0;
  for (int y = 0; y < 120; ++y) {
    for (int x = 0; x < 120; ++x) {
      if (part.contains(QPoint(x, y))) {
        drawnInside += qAlpha(image.pixel(x, y)) > 0;
      } else {
        ASSERT_EQ(image.pixel(x, y), 0u) << x << "," << y;
      }
    }
  }
  EXPECT_GT(drawnInside, 300);
}

// Numbers from a fixed seed: the engine's own output, the same with every
// standard library (its distributions are not).
class Dice {
public:
  explicit Dice(std::uint32_t seed) : engine_(seed) {}
  double between(double low, double high) { return low + (high - low) * (engine_() / 4294967296.0); }
  std::size_t below(std::size_t count) { return engine_() % count; }
  template <typename T, std::size_t N>
  T pick(const T (&values)[N]) {
    return values[below(N)];
  }

private:
  std::mt19937 engine_;
};

// A few hundred random small shapes, filled and stroked while part of a
// surface is repainted: lines and curves, open and closed, points
// repeated or a hair apart, points not finite or far off, every cap and
// join, widths and miter limits from nothing to endless, at one and two
// pixels per point. Whatever each draws or refuses, nothing outside the
// region changes.
TEST_F(QPainterRendererTest, RandomSmallShapesChangeNothingOutsideTheRepaintedRegion) {
  Dice dice(27);
  const double nan = std::nan("");
  const double far[] = {nan, HUGE_VAL, -HUGE_VAL, 1e300, -1e300, 1e15, -1e15};
  const double widths[] = {0, -2, nan, HUGE_VAL, 1e-300, 1e-9, 0.3, 1, 2.5, 6, 20, 1e9};
  // Not a limit that is not a number: Qt's own stroker takes seconds over one.
  const double miterLimits[] = {10, 0, -1, 1, 4, 1e300, HUGE_VAL};
  const double extents[] = {1, 3, 6, 10, 16};
  const double alphas[] = {1, 1, 0.6, 0.02, 0};
  const StrokeStyle::Cap caps[] = {StrokeStyle::Cap::butt, StrokeStyle::Cap::round, StrokeStyle::Cap::square};
  const StrokeStyle::Join joins[] = {StrokeStyle::Join::miter, StrokeStyle::Join::round, StrokeStyle::Join::bevel};

  // Every pixel its own value, some transparent, so that any change shows.
  QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) image.setPixel(x, y, (x + y) % 4 == 0 ? 0 : qRgba(x * 3, y * 3, 64, 128));
  }
  const QImage before = image.copy();
  // Set before the painter begins, as a widget's repaint has it.
  const QRegion part = QRegion(6, 5, 17, 13).united(QRegion(20, 22, 13, 11));
  image.paintEngine()->setSystemClip(part);

  const int shapes = 400;
  for (int shape = 0; shape < shapes; ++shape) {
    const Point around{dice.between(-8, 48), dice.between(-8, 48)};
    const double extent = dice.pick(extents);
    auto point = [&] {
      auto coordinate = [&](double middle) {
        return dice.below(80) == 0 ? dice.pick(far) : middle + dice.between(-extent, extent);
      };
      return Point{coordinate(around.x), coordinate(around.y)};
    };
    Path path;
    const std::size_t parts = 1 + dice.below(3);
    for (std::size_t p = 0; p < parts; ++p) {
      Point last = point();
      path.moveTo(last);
      const std::size_t segments = dice.below(5);
      for (std::size_t s = 0; s < segments; ++s) {
        switch (dice.below(7)) {
          case 0:
            path.lineTo(last);
            break;
          case 1:
            last = {last.x, std::nextafter(last.y, HUGE_VAL)};
            path.lineTo(last);
            break;
          case 2:
            // So near the origin that the step's squared length is nothing.
            path.lineTo({0, 0});
            last = {1e-200, -1e-200};
            path.lineTo(last);
            break;
          case 3:
          case 4: {
            const Point c1 = point(), c2 = point();
            last = point();
            path.cubicTo(c1, c2, last);
            break;
          }
          default:
            last = point();
            path.lineTo(last);
        }
      }
      if (dice.below(2) == 0) path.close();
    }
    // Braces take the numbers in order; a call's arguments need not.
    const double red = dice.between(0, 1), green = dice.between(0, 1), blue = dice.between(0, 1);
    const Color color = Color::rgb(red, green, blue, dice.pick(alphas));
    DisplayList list;
    if (dice.below(2) == 0) {
      list.fill(path, color, dice.below(2) == 0 ? FillItem::Rule::nonZero : FillItem::Rule::evenOdd);
    } else {
      const double width = dice.below(3) == 0 ? dice.pick(widths) : dice.between(0.2, 8);
      const double miterLimit = dice.below(2) == 0 ? 10 : dice.pick(miterLimits);
      list.stroke(path, color, {width, dice.pick(caps), dice.pick(joins), miterLimit});
    }
    {
      QPainter painter(&image);
      if (dice.below(3) == 0) {
        const double dx = dice.between(-20, 0), dy = dice.between(-20, 0);
        painter.setTransform(QTransform(2, 0, 0, 2, dx, dy));
      }
      renderer.render(list, painter);
    }
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 40; ++x) {
        if (!part.contains(QPoint(x, y))) {
          ASSERT_EQ(image.pixel(x, y), before.pixel(x, y)) << "shape " << shape << " at " << x << "," << y;
        }
      }
    }
  }
  EXPECT_NE(image, before);
}

// Groups drawn on their own first (a blur, a group opacity, a glow) land where their points say on an image of two pixels per point,
// and in a widget on such a screen.
TEST_F(QPainterRendererTest, GroupsLandInPlaceOnDenserDevices) {
  DisplayList inner;
  inner.fill(Path::rect({20, 10, 10, 10}), Color::rgb(1, 0, 0));
  inner.fill(Path::rect({25, 15, 10, 10}), Color::rgb(1, 0, 0));
  Layer faded = inner.takeAsLayer();
  faded.opacity = 0.5;
  Layer blurred = faded;
  blurred.opacity = 1;
  blurred.blurRadius = 4;
  blurred.transform.translation = {40, 0};
  Layer glow;
  glow.blurRadius = 4;
  glow.items.push_back({FillItem{Path::ellipse({10, 40, 20, 20}), Color::rgb(0, 0, 1, 0.8)}});
  DisplayList list;
  list.layer(faded);
  list.layer(blurred);
  list.layer(glow);
  // Centres in points, and a place twice as far out where nothing may be.
  const std::vector<QPoint> centres{{28, 18}, {68, 18}, {20, 50}};
  QImage dense(240, 240, QImage::Format_ARGB32_Premultiplied);
  dense.fill(Qt::transparent);
  dense.setDevicePixelRatio(2);
  {
    QPainter painter(&dense);
    renderer.render(list, painter);
  }
  for (const QPoint& c : centres) {
    EXPECT_GT(qAlpha(dense.pixel(2 * c.x(), 2 * c.y())), 100) << "at " << c.x() << "," << c.y() << " points";
  }
  EXPECT_EQ(qAlpha(dense.pixel(4 * 28, 4 * 18)), 0) << "nothing at twice the place";
  EXPECT_EQ(qAlpha(dense.pixel(4 * 20, 4 * 50)), 0) << "nothing at twice the place";
}

TEST_F(QPainterRendererTest, TransformScalesAboutItsAnchor) {
  DisplayList inner;
  inner.fill(Path::rect({15, 15, 10, 10}), Color::rgb(1, 0, 0));
  Layer layer = inner.takeAsLayer();
  layer.transform.scale = 2;
  layer.transform.anchor = {20, 20};
  DisplayList list;
  list.layer(layer);
  const QImage image = renderer.renderImage(list, {40, 40});
  EXPECT_EQ(at(image, 11, 11).alpha(), 255);
  EXPECT_EQ(at(image, 29, 29).alpha(), 255);
  EXPECT_EQ(at(image, 9, 9).alpha(), 0);
}

TEST_F(QPainterRendererTest, ImagesScaleNearestOrSmooth) {
  auto checker = std::make_shared<Image>();
  checker->width = 2;
  checker->height = 2;
  checker->pixels = {0xFFFF0000u, 0xFF0000FFu, 0xFF0000FFu, 0xFFFF0000u};
  auto render = [&](ImageItem::Scaling scaling) {
    DisplayList list;
    list.image(checker, {0, 0, 20, 20}, scaling);
    return renderer.renderImage(list, {20, 20});
  };
  const QImage nearest = render(ImageItem::Scaling::nearest);
  EXPECT_EQ(at(nearest, 9, 9), QColor(255, 0, 0));
  EXPECT_EQ(at(nearest, 10, 9), QColor(0, 0, 255));
  const QImage smooth = render(ImageItem::Scaling::smooth);
  const QColor middle = at(smooth, 9, 9);
  EXPECT_GT(middle.red(), 40);
  EXPECT_GT(middle.blue(), 40);
}

TEST_F(QPainterRendererTest, TextRunsDrawInTheirColour) {
  DisplayList list;
  list.text("Hello", {2, 20}, Font{18}, Color::rgb(1, 0, 0));
  const QImage image = renderer.renderImage(list, {80, 30});
  int inked = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (at(image, x, y).alpha() > 128) {
        ++inked;
        EXPECT_EQ(at(image, x, y).green(), 0);
      }
  EXPECT_GT(inked, 30);
}

}  // namespace
}  // namespace platform

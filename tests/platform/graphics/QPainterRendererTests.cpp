// The QPainter back end drawing display lists into images, checked by pixel.

#include "platform/graphics/QPainterRenderer.h"

#include "platform/graphics/DirectShapes.h"
#include "platform/symbols/SymbolImages.h"

#include "tests/platform/graphics/ReferenceGaussian.h"
#include "tests/support/QtOffscreen.h"

#include <QColor>
#include <QImage>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPen>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>
#include <memory>
#include <numbers>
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
  EXPECT_GT(halo.alpha(), 40);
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

// A glow is drawn and blurred small and enlarged again: it must still look
// like the true Gaussian blur of the sharp drawing.
TEST_F(QPainterRendererTest, BlurredLayerStaysCloseToATrueGaussian) {
  DisplayList sharp;
  sharp.fill(Path::ellipse({50, 35, 40, 40}), Color::rgb(1, 0.78, 0.46, 0.45));
  sharp.fill(Path::rect({40, 53, 60, 4}), Color::white(0.9));
  sharp.fill(Path::ellipse({66, 38, 10, 10}), Color::rgb(0.72, 0.85, 1));
  const Size size{140, 110};
  // The glow's and the flash's radii, on a plain and a doubled screen, and wider.
  for (const auto& [radius, scale] : std::vector<std::pair<double, double>>{{9, 1}, {14, 1}, {9, 2}, {24, 1}}) {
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
    double worst = 0, total = 0;
    for (int y = 0; y < blurred.height(); ++y) {
      const auto* row = blurred.constScanLine(y);
      for (int k = 0; k < blurred.width() * 4; ++k) {
        const double difference = std::abs(row[k] - expected[static_cast<std::size_t>(y) * blurred.width() * 4 + k]);
        worst = std::max(worst, difference);
        total += difference;
      }
    }
    // As close as the full-size blur's three boxes come: a few levels.
    EXPECT_LE(worst, 9) << "radius " << radius << " scale " << scale;
    EXPECT_LE(total / expected.size(), 0.6) << "radius " << radius << " scale " << scale;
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

// The largest and the mean difference of two images, per channel.
std::pair<double, double> differences(const QImage& a, const QImage& b) {
  double worst = 0, total = 0;
  for (int y = 0; y < a.height(); ++y) {
    const auto* p = a.constScanLine(y);
    const auto* q = b.constScanLine(y);
    for (int k = 0; k < a.width() * 4; ++k) {
      worst = std::max(worst, static_cast<double>(std::abs(p[k] - q[k])));
      total += std::abs(p[k] - q[k]);
    }
  }
  return {worst, total / (a.width() * a.height() * 4)};
}

// The alpha of every pixel, summed: how much is drawn.
double ink(const QImage& image) {
  double total = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) total += qAlpha(image.pixel(x, y));
  }
  return total;
}

// Circles, rings and straight strokes go straight into an image of
// premultiplied pixels, unless the painter has a clip of its own: then Qt
// draws them. Both must look the same, at one and at two pixels per point
// and moved by the painter. Qt's own coverage is not exact (curves cut
// into chords a tenth of a pixel or two inside the circle, line ends
// sampled at pixel centres): the amount drawn and the mean pixel must
// agree; the exact look is held against fine sampling elsewhere.
TEST_F(QPainterRendererTest, CirclesAndStraightStrokesLookAsQtDrawsThem) {
  const Point c{70.4, 61.7};
  DisplayList straight;
  for (int i = 0; i < 14; ++i) {
    const double phi = i / 14.0 * 2 * std::numbers::pi + 0.22;
    const Point from{c.x + 31 * std::cos(phi), c.y + 31 * std::sin(phi)};
    const Point to{c.x + 55 * std::cos(phi), c.y + 55 * std::sin(phi)};
    straight.stroke(Path::line(from, to), Color::rgb(1, 0.78, 0.46), {i % 2 == 0 ? 2.4 : 1.2});
  }
  straight.stroke(Path::line({10, 120}, {60, 112}), Color::rgb(0, 0.5, 0.2), {4, StrokeStyle::Cap::square});
  DisplayList round;
  round.fill(Path::ellipse({c.x - 25, c.y - 25, 50, 50}), Color::rgb(0.3, 0.3, 0.3));
  round.fill(Path::ellipse({c.x - 9, c.y - 9, 18, 18}), Color::rgb(1, 0.78, 0.46));
  round.stroke(Path::ellipse({c.x - 31.3, c.y - 31.3, 62.6, 62.6}), Color::rgb(1, 0.78, 0.46), {5.1});
  round.stroke(Path::ellipse({c.x - 48, c.y - 48, 96, 96}), Color::white(), {2.2});
  for (const double scale : {1.0, 2.0}) {
    SCOPED_TRACE(testing::Message() << "scale " << scale);
    // A clip that clips nothing leaves the drawing to Qt.
    auto draw = [&](const DisplayList& list, bool byQt) {
      QImage image(static_cast<int>(150 * scale), static_cast<int>(130 * scale), QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::transparent);
      QPainter painter(&image);
      if (byQt) painter.setClipRect(image.rect());
      painter.translate(3, 2);
      painter.scale(scale, scale);
      renderer.render(list, painter);
      return image;
    };
    for (const DisplayList* list : {&straight, &round}) {
      const QImage direct = draw(*list, false), byQt = draw(*list, true);
      EXPECT_NEAR(ink(direct) / ink(byQt), 1, 0.03);
      EXPECT_LE(differences(direct, byQt).second, 1.2);
    }
  }
}

// Translucent shapes that are not circles or straight strokes are drawn
// opaque on their own and laid on at their opacity, on denser devices too
// and under a painter that moves them: the pixels Qt gives drawing them
// straight, in place.
TEST_F(QPainterRendererTest, TranslucentShapesLookAsQtDrawsThemOnDenserDevices) {
  std::vector<Point> pentagon;
  for (int i = 0; i < 5; ++i) {
    const double angle = -std::numbers::pi / 2 + i * 2 * std::numbers::pi / 5;
    pentagon.push_back({40.3 + 17 * std::cos(angle), 35.6 + 17 * std::sin(angle)});
  }
  Path patch = Path::lines(pentagon);
  patch.close();
  DisplayList list;
  list.fill(patch, Color::rgb(1, 0.78, 0.46, 0.55));
  list.fill(Path::roundedRect({62.2, 12.7, 40, 26}, 7), Color::white(0.42));
  list.stroke(Path::line({15, 70}, {95, 58}), Color::rgb(0.2, 0.5, 1, 0.7), {3.2, StrokeStyle::Cap::round});
  for (const double density : {2.0, 3.0}) {
    SCOPED_TRACE(testing::Message() << density << " pixels per point");
    auto image = [&] {
      QImage result(static_cast<int>(120 * density), static_cast<int>(90 * density), QImage::Format_ARGB32_Premultiplied);
      result.fill(Qt::transparent);
      result.setDevicePixelRatio(density);
      return result;
    };
    QImage drawn = image(), byQt = image();
    {
      QPainter painter(&drawn);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.translate(4.5, 3);
      renderer.render(list, painter);
    }
    {
      QPainter painter(&byQt);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.translate(4.5, 3);
      for (const auto& item : list.items()) {
        QPainterPath path;
        const Path& shape = std::holds_alternative<FillItem>(item.value) ? std::get<FillItem>(item.value).path
                                                                         : std::get<StrokeItem>(item.value).path;
        for (const auto& e : shape.elements()) {
          using Kind = Path::Element::Kind;
          if (e.kind == Kind::move) path.moveTo(e.points[0].x, e.points[0].y);
          if (e.kind == Kind::line) path.lineTo(e.points[0].x, e.points[0].y);
          if (e.kind == Kind::cubic) {
            path.cubicTo(e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x, e.points[2].y);
          }
          if (e.kind == Kind::close) path.closeSubpath();
        }
        if (const auto* fill = std::get_if<FillItem>(&item.value)) {
          const Color c = std::get<Color>(fill->paint);
          painter.fillPath(path, QColor::fromRgbF(c.red, c.green, c.blue, c.alpha));
        } else {
          const auto& stroke = std::get<StrokeItem>(item.value);
          const Color c = std::get<Color>(stroke.paint);
          QPen pen(QColor::fromRgbF(c.red, c.green, c.blue, c.alpha), stroke.style.width);
          pen.setCapStyle(Qt::RoundCap);
          painter.strokePath(path, pen);
        }
      }
    }
    // Opacity applied once to the opaque shape rounds a level or two
    // apart from Qt's blending of the translucent colour; a shape out of
    // place would differ by its whole colour.
    EXPECT_NEAR(ink(drawn) / ink(byQt), 1, 0.01);
    const auto [worst, mean] = differences(drawn, byQt);
    EXPECT_LE(worst, 2);
    EXPECT_LE(mean, 0.3);
  }
}

// Small shapes that cannot be drawn by exact area are left to Qt or draw
// nothing, as Qt would: points that are not finite, an empty path, a
// shape far off at huge coordinates, a round-capped stroke of no length
// (left to Qt, which draws nothing of it), a width that is not finite.
TEST_F(QPainterRendererTest, SmallShapesThatCannotBeDrawnDirectlyHarmNothing) {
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

// The soccer ball symbol (a ring, a pentagon, five round-capped lines) at
// `c`, turned by `angle` as a thrown symbol turns.
DisplayList turnedSymbol(Point c, double angle, bool withRing) {
  DisplayList list;
  const auto drawing = symbolDrawing("soccerball", {-12, -12, 24, 24}, Color::white());
  auto turned = [&](const Path& path) {
    Path result;
    for (const auto& e : path.elements()) {
      auto p = [&](int i) {
        const Point q = e.points[i];
        return Point{c.x + q.x * std::cos(angle) - q.y * std::sin(angle), c.y + q.x * std::sin(angle) + q.y * std::cos(angle)};
      };
      using Kind = Path::Element::Kind;
      if (e.kind == Kind::move) result.moveTo(p(0));
      if (e.kind == Kind::line) result.lineTo(p(0));
      if (e.kind == Kind::cubic) result.cubicTo(p(0), p(1), p(2));
      if (e.kind == Kind::close) result.close();
    }
    return result;
  };
  for (const auto& item : drawing->items()) {
    if (const auto* fill = std::get_if<FillItem>(&item.value)) list.fill(turned(fill->path), fill->paint, fill->rule);
    const auto* stroke = std::get_if<StrokeItem>(&item.value);
    // The ring is the one closed stroke.
    const bool ring = stroke != nullptr && stroke->path.elements().back().kind == Path::Element::Kind::close;
    if (stroke != nullptr && (withRing || !ring)) list.stroke(turned(stroke->path), stroke->paint, stroke->style);
  }
  return list;
}

// Small shapes in one colour (a symbol's pieces, stars and bow ties whose
// edges cross) are filled by exact area straight into the image, unless
// the painter has a clip of its own: then Qt draws them. Both must look
// the same within a few levels (Qt cuts round caps into coarser chords),
// at one and two pixels per point, turned as a thrown symbol turns, over
// nothing and over colour. Where edges cross, both count the area twice
// or not at all alike. Left out, and held against fine sampling instead
// (StrokeOutlineTests): the symbol's ring, as Qt's outline of a curve
// strays a tenth of its width inside (the next test), and joins, as Qt's
// inner corners count the two segments' overlap twice (a third of a pixel
// too much where a 3.2-wide stroke turns 60°).
TEST_F(QPainterRendererTest, SmallShapesLookAsQtDrawsThem) {
  const Point c{30.4, 28.7};
  std::vector<Point> star;
  for (int i = 0; i < 5; ++i) {
    const double angle = -std::numbers::pi / 2 + i * 4 * std::numbers::pi / 5;
    star.push_back({c.x + 19 * std::cos(angle), c.y + 19 * std::sin(angle)});
  }
  Path starPath = Path::lines(star);
  starPath.close();
  Path bowTie = Path::lines({{12.5, 14.5}, {46.5, 44.5}, {46.5, 14.5}, {12.5, 44.5}});
  bowTie.close();
  // Opaque fills are drawn directly only when small (a symbol's patch):
  // the large ones here are translucent, and a small star is opaque.
  std::vector<Point> smallStar;
  for (const Point p : star) smallStar.push_back({c.x + (p.x - c.x) * 0.28 + 3.3, c.y + (p.y - c.y) * 0.28 - 2.1});
  Path smallStarPath = Path::lines(smallStar);
  smallStarPath.close();
  DisplayList crossings;
  crossings.fill(starPath, Color::rgb(1, 0.78, 0.46, 0.9), FillItem::Rule::nonZero);
  crossings.fill(bowTie, Color::rgb(0.2, 0.5, 1, 0.6), FillItem::Rule::evenOdd);
  crossings.fill(smallStarPath, Color::white(), FillItem::Rule::nonZero);
  DisplayList evenStar;
  evenStar.fill(starPath, Color::rgb(1, 0.78, 0.46, 0.8), FillItem::Rule::evenOdd);
  evenStar.fill(bowTie, Color::rgb(0.2, 0.5, 1, 0.9), FillItem::Rule::nonZero);
  evenStar.fill(smallStarPath, Color::white(), FillItem::Rule::evenOdd);
  const std::vector<std::pair<std::string, DisplayList>> lists{{"symbol", turnedSymbol(c, 0, false)},
                                                               {"symbol turned 0.7", turnedSymbol(c, 0.7, false)},
                                                               {"symbol turned 2.9", turnedSymbol(c, 2.9, false)},
                                                               {"crossings", crossings},
                                                               {"even-odd star", evenStar}};
  for (const double scale : {1.0, 2.0}) {
    for (const bool filled : {false, true}) {
      for (const auto& [name, list] : lists) {
        SCOPED_TRACE(testing::Message() << name << ", scale " << scale << (filled ? ", over colour" : ""));
        // A clip that clips nothing leaves the drawing to Qt.
        auto draw = [&](bool byQt) {
          QImage image(static_cast<int>(62 * scale), static_cast<int>(62 * scale), QImage::Format_ARGB32_Premultiplied);
          image.fill(filled ? QColor(40, 90, 160, 200) : QColor(Qt::transparent));
          QPainter painter(&image);
          if (byQt) painter.setClipRect(image.rect());
          painter.translate(0.5, 0.25);
          painter.scale(scale, scale);
          renderer.render(list, painter);
          return image;
        };
        const QImage direct = draw(false), byQt = draw(true);
        const auto [worst, mean] = differences(direct, byQt);
        // Qt lays a translucent shape on as an opaque one at its opacity,
        // which rounds a level apart across its whole inside.
        EXPECT_LE(worst, 6);
        EXPECT_LE(mean, 0.25);
        EXPECT_NEAR(ink(direct) / ink(byQt), 1, 0.02);
      }
    }
  }
}

// The symbol's ring, turned with the symbol, is no longer the path of a
// circle and is stroked as a flattened outline; unturned it is a circle's
// outline worked out from its radius. Both are within a few levels of the
// true ring (each has its own few levels of rounding) and must agree; Qt's own outline of it is a little off (more than a tenth
// of the stroke's width inside on the ring's outer edge), so both give
// a little more ink than Qt, never less.
TEST_F(QPainterRendererTest, ATurnedRingLooksAsTheCircleItIs) {
  const Point c{30.4, 28.7};
  DisplayList circle, turned;
  const auto drawing = symbolDrawing("soccerball", {c.x - 12, c.y - 12, 24, 24}, Color::white());
  circle.items().push_back(drawing->items().front());
  for (const double angle : {0.7, 2.9}) {
    turned = turnedSymbol(c, angle, true);
    turned.items().resize(1);
    for (const double scale : {1.0, 2.0}) {
      SCOPED_TRACE(testing::Message() << "turned " << angle << ", scale " << scale);
      auto draw = [&](const DisplayList& list, bool byQt) {
        QImage image(static_cast<int>(62 * scale), static_cast<int>(62 * scale), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        if (byQt) painter.setClipRect(image.rect());
        painter.scale(scale, scale);
        renderer.render(list, painter);
        return image;
      };
      const QImage asCircle = draw(circle, false), asOutline = draw(turned, false), byQt = draw(turned, true);
      const auto [worst, mean] = differences(asCircle, asOutline);
      EXPECT_LE(worst, 8);
      EXPECT_LE(mean, 0.2);
      EXPECT_NEAR(ink(asOutline) / ink(asCircle), 1, 0.005);
      EXPECT_NEAR(ink(asOutline) / ink(byQt), 1.02, 0.025);
    }
  }
}

// A glow of one circle is the circle blurred by a true Gaussian, whatever
// draws it.
TEST_F(QPainterRendererTest, AGlowingCircleIsTheCircleBlurredByATrueGaussian) {
  for (const auto& [radius, scale] : std::vector<std::pair<double, double>>{{9, 1}, {14, 1}, {9, 2}}) {
    DisplayList sharp;
    sharp.fill(Path::ellipse({44.5, 30.2, 36, 36}), Color::rgb(1, 0.78, 0.46, 0.45));
    DisplayList copy = sharp;
    Layer layer = copy.takeAsLayer();
    layer.blurRadius = radius;
    layer.opacity = 0.8;
    DisplayList list;
    list.layer(layer);
    const Size size{130, 100};
    const QImage blurred = renderer.renderImage(list, size, scale);
    const QImage sharpAtScale = renderer.renderImage(sharp, size, scale);
    std::vector<std::uint8_t> source;
    for (int y = 0; y < sharpAtScale.height(); ++y) {
      const auto* row = sharpAtScale.constScanLine(y);
      source.insert(source.end(), row, row + sharpAtScale.width() * 4);
    }
    const auto expected = referenceBlur(source, sharpAtScale.width(), sharpAtScale.height(), 4, radius * scale);
    double worst = 0;
    for (int y = 0; y < blurred.height(); ++y) {
      const auto* row = blurred.constScanLine(y);
      for (int k = 0; k < blurred.width() * 4; ++k) {
        worst = std::max(worst, std::abs(row[k] - 0.8 * expected[static_cast<std::size_t>(y) * blurred.width() * 4 + k]));
      }
    }
    EXPECT_LE(worst, 3) << "radius " << radius << " scale " << scale;
  }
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
  {
    QPainter painter(&image);
    painter.paintEngine()->setSystemClip(part);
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
// region changes. About a third are small enough to be drawn by exact
// area; the rest go to Qt, as in the renderer.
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
  const Color label = Color::rgb(0, 1, 0);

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
  int direct = 0;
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
      painter.setRenderHint(QPainter::Antialiasing);
      // What the renderer does with each item: exact area where it can, else Qt.
      if (drawDirectly(list.items().front(), painter, label)) {
        ++direct;
      } else {
        renderer.render(list, painter);
      }
    }
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 40; ++x) {
        if (!part.contains(QPoint(x, y))) {
          ASSERT_EQ(image.pixel(x, y), before.pixel(x, y)) << "shape " << shape << " at " << x << "," << y;
        }
      }
    }
  }
  EXPECT_GT(direct, shapes / 4);
  EXPECT_NE(image, before);
}

// Groups drawn on their own first (a blur, a group opacity, a glowing
// circle) land where their points say on an image of two pixels per point,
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

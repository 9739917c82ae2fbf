/*
 * Checks the DisplayList that ThrowOverlayView builds from a ThrowModel at a given time. It covers
 * the wind-up pull, the travel with its trail, the hover over the landing point, the landing
 * burst, the reduced-motion ring and the recall fade, plus the projectile look chosen for each
 * indicator. The fixture throws from (100, 100) to (400, 500) in y-up coordinates on a canvas 1000
 * high, launched at 10 s; draw() flips y, so canvas points are (x, H − y). Most tests read radii,
 * centres and alphas back from list items by position, and two render offscreen through
 * QPainterRenderer to inspect pixels, including whether every painted pixel lies inside extent().
 */
#include "app/Overlays/ThrowOverlayView.h"

#include "platform/appearance/Appearance.h"
#include "platform/graphics/QPainterRenderer.h"
#include "tests/support/QtOffscreen.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace tolvane {
namespace {

using platform::Color;
using platform::DisplayItem;
using platform::DisplayList;
using platform::Point;

// Canvas height passed to draw(), and the height used to flip y-up points into canvas rows.
constexpr double H = 1000;
constexpr double pi = std::numbers::pi;

struct Circle {
  Point centre;
  double radius;
};

// Recovers centre and radius from the bounding box; this holds only for circular paths, whose
// width is the diameter.
Circle circleOf(const platform::Path& path) {
  const platform::Rect b = path.bounds();
  return {b.center(), b.width / 2};
}

// .at and std::get throw on a bad index or the wrong alternative, so a list of an unexpected shape
// fails the test rather than reading the wrong item.
const platform::FillItem& fillAt(const DisplayList& list, std::size_t index) {
  return std::get<platform::FillItem>(list.items().at(index).value);
}
const platform::StrokeItem& strokeAt(const DisplayList& list, std::size_t index) {
  return std::get<platform::StrokeItem>(list.items().at(index).value);
}
const platform::Layer& layerAt(const DisplayList& list, std::size_t index) {
  return std::get<platform::Layer>(list.items().at(index).value);
}
// Assumes solid colour paint; a gradient or other paint throws.
double alphaOf(const platform::Paint& paint) { return std::get<Color>(paint).alpha; }

// Seconds after the launch at which an unbent flight reaches travel fraction t.
double travelTime(double t) {
  constexpr double W = ThrowFlight::windupFraction;
  return (W + t * (1 - W)) * ThrowFlight::nominalFlight;
}

class ThrowOverlayViewTest : public testing::Test {
protected:
  ThrowOverlayViewTest() {
    model.origin = {100, 100};
    model.impactPoint = {400, 500};
    model.launchedAt = 10;
  }
  // at() takes seconds after the launch at 10. landedAt() sets the impact at 20 and takes seconds
  // after it, changing the model, so later at() calls in the same test also see the impact.
  DisplayList at(double sinceLaunch) const { return ThrowOverlayView(model).draw(H, 10 + sinceLaunch); }
  DisplayList landedAt(double sinceImpact) {
    model.impactedAt = 20;
    return ThrowOverlayView(model).draw(H, 20 + sinceImpact);
  }

  ThrowModel model;
};

TEST_F(ThrowOverlayViewTest, WindUpDrawsTheProjectileBackAwayFromTheTarget) {
  // Halfway through the wind-up the pull is at its full 18 points. On the
  // canvas the throw goes from (100, 900) to (400, 500): direction (0.6, −0.8).
  const DisplayList orb = at(ThrowFlight::windup / 2);
  ASSERT_EQ(orb.items().size(), 3u) << "glow, body, core";
  const platform::Layer& glow = layerAt(orb, 0);
  EXPECT_EQ(glow.blurRadius, 9);
  const Circle halo = circleOf(std::get<platform::FillItem>(glow.items.at(0).value).path);
  EXPECT_NEAR(halo.centre.x, 100 - 18 * 0.6, 1e-9);
  EXPECT_NEAR(halo.centre.y, 900 + 18 * 0.8, 1e-9);
  // At half the wind-up the size factor is 0.35 + 0.65 × 0.5 = 0.675 of the orb radius 13. The
  // glow is 1.7 times that, the body 0.92 and the core 0.52.
  const double r = 13 * (0.35 + 0.65 * 0.5);
  EXPECT_NEAR(halo.radius, 1.7 * r, 1e-9);
  EXPECT_NEAR(alphaOf(std::get<platform::FillItem>(glow.items.at(0).value).paint), 0.42 * 0.75, 1e-9);
  EXPECT_NEAR(circleOf(fillAt(orb, 1).path).radius, 0.92 * r, 1e-9);
  EXPECT_NEAR(circleOf(fillAt(orb, 2).path).radius, 0.52 * r, 1e-9);

  // The bullet's nose points at the target.
  model.projectile = ThrowProjectile::forIndicator(IndicatorKind::realRevolver, false);
  const DisplayList bullet = at(ThrowFlight::windup / 2);
  const Circle nose = circleOf(fillAt(bullet, 2).path);
  // The bullet's radius 11 takes the same factor, and its nose, the third item, sits 0.94 of that
  // radius ahead of the centre along (0.6, −0.8).
  const double rb = 11 * 0.675;
  EXPECT_NEAR(nose.centre.x - (100 - 18 * 0.6), 0.94 * rb * 0.6, 1e-6);
  EXPECT_NEAR(nose.centre.y - (900 + 18 * 0.8), 0.94 * rb * -0.8, 1e-6);
}

TEST_F(ThrowOverlayViewTest, TheTrailShowsOnlyDotsBehindTheHead) {
  // e = 0.625: all twelve dots (tk of the farthest is 0.001); e = 0.62: eleven.
  for (const auto& [e, dots] : {std::pair{0.625, 12u}, std::pair{0.62, 11u}, std::pair{0.06, 1u}}) {
    SCOPED_TRACE(e);
    const DisplayList list = at(travelTime(std::pow(e, 1 / 1.3)));
    ASSERT_EQ(list.items().size(), dots + 3);
    for (std::size_t i = 0; i < dots; ++i) EXPECT_TRUE(std::holds_alternative<platform::FillItem>(list.items()[i].value));
    EXPECT_TRUE(std::holds_alternative<platform::Layer>(list.items()[dots].value)) << "the head's glow after the trail";
  }
  // Dots are drawn farthest first. The nearest has radius 12/13 × 0.78 × 13 = 9.36 and alpha about
  // 0.29, the farthest radius 0.06 × 13 = 0.78 and alpha near 0.002.
  const DisplayList full = at(travelTime(std::pow(0.625, 1 / 1.3)));
  const auto nearest = fillAt(full, 11), farthest = fillAt(full, 0);
  EXPECT_NEAR(circleOf(nearest.path).radius, 12.0 / 13 * 0.78 * 13, 1e-9);
  EXPECT_NEAR(alphaOf(nearest.paint), 0.29, 0.001);
  EXPECT_NEAR(circleOf(farthest.path).radius, 0.06 * 13, 1e-9);
  EXPECT_NEAR(alphaOf(farthest.paint), 0.002, 0.0001);
  const Point dot = circleOf(nearest.path).centre;
  const Point expected = ThrowFlight::arcPoint(model.origin, model.impactPoint, 0.625 - 0.052);
  EXPECT_NEAR(dot.x, expected.x, 1e-6);
  // The dot's centre is on the y-up arc, so its canvas y is compared with H − y.
  EXPECT_NEAR(dot.y, H - expected.y, 1e-6);
}

TEST_F(ThrowOverlayViewTest, HoverCirclesOverTheLandingPoint) {
  const Point I{400, H - 500};
  // Just past the 0.18 s arrival, the glow is centred exactly on the landing point.
  const DisplayList arrival = at(0.18 + 1e-9);
  const Circle start = circleOf(std::get<platform::FillItem>(layerAt(arrival, 0).items.at(0).value).path);
  EXPECT_NEAR(start.centre.x, I.x, 1e-6);
  EXPECT_NEAR(start.centre.y, I.y, 1e-6);

  const double h = 0.12;
  const Circle later = circleOf(fillAt(at(0.18 + h), 1).path);
  const double theta = 3.2 * h - pi / 2;
  EXPECT_NEAR(later.centre.x, I.x + 9 * std::cos(theta), 1e-9);
  EXPECT_NEAR(later.centre.y, I.y + 9 * std::sin(theta), 1e-9);
  EXPECT_NEAR(later.radius, 0.92 * 13 * (1 + 0.1 * std::sin(5 * h)), 1e-9);

  // Bent to land at 0.1 s, it hovers from there with h still 0 until 0.18 s.
  model.retarget = ThrowFlight::Retarget{0.2, 0.036, 0.1};
  const Circle early = circleOf(fillAt(at(0.15), 1).path);
  EXPECT_NEAR(early.centre.x, I.x, 1e-9);
  EXPECT_NEAR(early.centre.y, I.y, 1e-9);
}

TEST_F(ThrowOverlayViewTest, TheLandingFlashesRingsAndSpokesThenFades) {
  const Point I{400, H - 500};
  // The burst lasts 0.4 s, so u = 0.1 is 0.04 s. The flash is a layer blurred by 14 around a
  // circle of radius 56 at alpha 0.55, centred on I.
  const DisplayList peak = landedAt(0.1 * 0.4);
  const platform::Layer& flash = layerAt(peak, 0);
  EXPECT_EQ(flash.blurRadius, 14);
  const auto& flashFill = std::get<platform::FillItem>(flash.items.at(0).value);
  EXPECT_NEAR(circleOf(flashFill.path).radius, 56, 1e-9);
  EXPECT_NEAR(alphaOf(flashFill.paint), 0.55, 1e-9);
  EXPECT_NEAR(circleOf(flashFill.path).centre.y, I.y, 1e-9);
  // Flash, two rings, fourteen spokes, then the remains (glow, body, core).
  EXPECT_EQ(peak.items().size(), 1u + 2 + 14 + 3);

  // At u = 1/1.55 the white ring reaches radius 224 and has faded to alpha 0.
  const double whiteFull = 1 / 1.55;
  const DisplayList ringOut = landedAt(whiteFull * 0.4);
  const auto& whiteRing = strokeAt(ringOut, 1);
  EXPECT_NEAR(circleOf(whiteRing.path).radius, 224, 1e-6);
  EXPECT_NEAR(alphaOf(whiteRing.paint), 0, 1e-12);

  // 0.104 s is u = 0.26 of the burst: just before it the flash and remains are present, just after
  // only the rings and spokes.
  EXPECT_EQ(landedAt(0.104 - 1e-6).items().size(), 1u + 2 + 14 + 3) << "the last moment of flash and remains";
  EXPECT_EQ(landedAt(0.104 + 1e-6).items().size(), 2u + 14) << "no flash and no remains from u = 0.26";
  // At u = 1 every remaining item is a stroke at alpha 0.
  const DisplayList end = landedAt(0.4);
  for (const auto& item : end.items()) {
    EXPECT_NEAR(alphaOf(std::get<platform::StrokeItem>(item.value).paint), 0, 1e-12);
  }
}

TEST_F(ThrowOverlayViewTest, ReduceMotionDrawsOnlyTheLandingRing) {
  model.reduceMotion = true;
  // Before any impact, reduced motion draws nothing at all.
  EXPECT_TRUE(at(0.05).isEmpty());
  EXPECT_TRUE(at(1).isEmpty());
  struct Row {
    double seconds, radius, width, alpha;
  };
  // Over 0.12 s the ring grows from 26 to 90 with a cubic ease-out (halfway it has covered 1 −
  // 0.5³ = 0.875 of the 64). Meanwhile its width falls linearly from 6 to 1 and its alpha from
  // 0.85 to 0.
  for (const Row& row : {Row{0, 26, 6, 0.85}, Row{0.06, 26 + 64 * 0.875, 3.5, 0.425}, Row{0.12, 90, 1, 0}}) {
    SCOPED_TRACE(row.seconds);
    const DisplayList list = landedAt(row.seconds);
    ASSERT_EQ(list.items().size(), 1u);
    const auto& ring = strokeAt(list, 0);
    EXPECT_NEAR(circleOf(ring.path).radius, row.radius, 1e-9);
    EXPECT_NEAR(ring.style.width, row.width, 1e-9);
    EXPECT_NEAR(alphaOf(ring.paint), row.alpha, 1e-9);
  }
}

TEST_F(ThrowOverlayViewTest, ARecallFadesWhateverIsDrawing) {
  // The recall comes 0.5 s after the launch. Afterwards the frame is wrapped in one layer whose
  // opacity falls linearly over 0.14 s, reaching 0.5 at 0.07 s; at the recall instant the items
  // are not wrapped, and from 0.14 s on nothing is drawn.
  model.recalledAt = 10.5;
  const DisplayList half = at(0.5 + 0.07);
  ASSERT_EQ(half.items().size(), 1u);
  EXPECT_NEAR(layerAt(half, 0).opacity, 0.5, 1e-9);
  EXPECT_EQ(layerAt(half, 0).items.size(), 3u) << "still hovering";
  EXPECT_EQ(at(0.5).items().size(), 3u) << "full opacity at the recall itself";
  EXPECT_TRUE(at(0.5 + 0.14).isEmpty());
  EXPECT_TRUE(at(3).isEmpty());
}

TEST(ThrowProjectile, EachDesignHasItsLookAndACustomIndicatorTheOrb) {
  // A true second argument to forIndicator gives the orb whatever the kind; copperPan has no look
  // of its own and gets the orb too.
  const auto fox = ThrowProjectile::forIndicator(IndicatorKind::retroFox, false);
  EXPECT_EQ(fox.kind, ThrowProjectile::Kind::symbol);
  EXPECT_EQ(fox.symbolName, "soccerball");
  EXPECT_EQ(fox.radius, 14);
  EXPECT_EQ(fox.spin, 2.6);
  EXPECT_EQ(ThrowProjectile::forIndicator(IndicatorKind::whiteWave, false).symbolName, "waveform");
  EXPECT_EQ(ThrowProjectile::forIndicator(IndicatorKind::retroDog, false).symbolName, "tennisball.fill");
  EXPECT_EQ(ThrowProjectile::forIndicator(IndicatorKind::pianoKeys, false).symbolName, "music.note");
  EXPECT_EQ(ThrowProjectile::forIndicator(IndicatorKind::realRevolver, false).kind, ThrowProjectile::Kind::bullet);
  EXPECT_EQ(ThrowProjectile::forIndicator(IndicatorKind::copperPan, false), ThrowProjectile::orb());
  for (const auto kind : {IndicatorKind::whiteWave, IndicatorKind::retroFox, IndicatorKind::realRevolver}) {
    EXPECT_EQ(ThrowProjectile::forIndicator(kind, true), ThrowProjectile::orb());
  }
  EXPECT_EQ(ThrowProjectile::orb().radius, 13);
  EXPECT_EQ(ThrowProjectile::orb().tint, Color::rgb(0.72, 0.85, 1.0));

  // An unknown symbol name falls back to the orb kind but keeps the tint, spin and radius it was
  // given.
  const auto unknown = ThrowProjectile::symbol("no.such.symbol", Color::rgb(1.0, 0.78, 0.46), 2.6, 14);
  EXPECT_EQ(unknown.kind, ThrowProjectile::Kind::orb);
  EXPECT_EQ(unknown.tint, Color::rgb(1.0, 0.78, 0.46));
  EXPECT_EQ(unknown.spin, 2.6);
  EXPECT_EQ(unknown.radius, 14);
}

TEST_F(ThrowOverlayViewTest, ASymbolIsDrawnWhiteAndTurnsWithItsSpin) {
  model.projectile = ThrowProjectile::forIndicator(IndicatorKind::retroFox, false);
  const DisplayList hover = at(0.18 + 0.3);
  ASSERT_GT(hover.items().size(), 1u);
  // Item 0 is the glow; every later fill or stroke is drawn pure white.
  for (std::size_t i = 1; i < hover.items().size(); ++i) {
    const auto& value = hover.items()[i].value;
    const platform::Paint paint = std::holds_alternative<platform::FillItem>(value)
                                      ? std::get<platform::FillItem>(value).paint
                                      : std::get<platform::StrokeItem>(value).paint;
    const Color c = std::get<Color>(paint);
    EXPECT_EQ(c.red + c.green + c.blue, 3) << "template white";
  }
  // With zero spin the glow is unchanged and the other items differ, which shows that the spin
  // only turns the symbol.
  model.projectile.spin = 0;
  const DisplayList still = at(0.18 + 0.3);
  EXPECT_EQ(still.items().front(), hover.items().front()) << "same place and glow";
  EXPECT_NE(still.items(), hover.items()) << "the spinning ball is turned";
  // The ball's outline, a circle about its centre, turned is the same
  // circle: still the path of one, so it is drawn as a circle.
  const platform::Path& ring = strokeAt(hover, 1).path;
  EXPECT_EQ(ring, strokeAt(still, 1).path);
  EXPECT_EQ(ring, platform::Path::ellipse(ring.bounds()));
}

// Offscreen pixels: the travel's head and a landing ring.
TEST_F(ThrowOverlayViewTest, PixelsShowTheHeadOnTheArcAndTheShockRing) {
  test::ensureOffscreenApplication();
  model.projectile = ThrowProjectile::forIndicator(IndicatorKind::realRevolver, false);
  const platform::QPainterRenderer renderer(platform::labelColor(false));
  const platform::Size canvas{600, H};

  // Halfway through travel the bullet's head lies at arcPoint of ease(0.5), and its pixel is near
  // the bullet colour, while the landing point is still empty.
  const double t = 0.5;
  const QImage travel = renderer.renderImage(at(travelTime(t)), canvas);
  const Point head = ThrowFlight::arcPoint(model.origin, model.impactPoint, ThrowFlight::ease(t));
  const QColor body = travel.pixelColor(int(std::lround(head.x)), int(std::lround(H - head.y)));
  EXPECT_GT(body.alpha(), 230);
  EXPECT_NEAR(body.redF(), 1.0, 0.05);
  EXPECT_NEAR(body.greenF(), 0.86, 0.06);
  EXPECT_NEAR(body.blueF(), 0.55, 0.08);
  EXPECT_EQ(travel.pixelColor(int(model.impactPoint.x), int(H - model.impactPoint.y)).alpha(), 0);

  const double u = 0.3;
  // The ring radius is 16 + 148 × (1 − (1 − u)³), about 113.2 at u = 0.3. The remains are gone by
  // then (after u = 0.26), so the centre pixel is empty.
  const double radius = 16 + 148 * (1 - std::pow(1 - u, 3));
  const QImage landing = renderer.renderImage(landedAt(u * 0.4), canvas);
  const int cx = 400, cy = int(H - 500);
  const QColor ring = landing.pixelColor(int(std::lround(cx + radius)), cy);
  EXPECT_GT(ring.alpha(), 80);
  EXPECT_GT(ring.redF(), ring.blueF()) << "the tint, not white";
  EXPECT_EQ(landing.pixelColor(cx + int(radius) + 30, cy).alpha(), 0) << "outside the ring";
  EXPECT_EQ(landing.pixelColor(cx, cy).alpha(), 0) << "the remains are gone";
}

// The stage repaints only the extent of the last and the new frame, so no
// pixel may fall outside a frame's extent.
TEST_F(ThrowOverlayViewTest, EveryDrawnPixelLiesInsideTheFramesExtent) {
  test::ensureOffscreenApplication();
  const platform::QPainterRenderer renderer(platform::labelColor(false));
  model.projectile = ThrowProjectile::forIndicator(IndicatorKind::retroFox, false);
  // The frames cover the wind-up, the travel, the hover, and an early and a late moment of the
  // landing.
  const std::vector<DisplayList> frames{at(0.03), at(travelTime(0.7)), at(0.5), landedAt(0.04), landedAt(0.3)};
  for (std::size_t index = 0; index < frames.size(); ++index) {
    SCOPED_TRACE(index);
    const platform::Rect area = ThrowOverlayView::extent(frames[index]);
    ASSERT_FALSE(area.isEmpty());
    const QImage image = renderer.renderImage(frames[index], {600, H});
    int outside = 0, inside = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if (image.pixelColor(x, y).alpha() == 0) continue;
        // A pixel counts as inside only if its whole unit square lies within the extent.
        const bool within = x >= area.minX() && x + 1 <= area.maxX() && y >= area.minY() && y + 1 <= area.maxY();
        (within ? inside : outside) += 1;
      }
    }
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
  }
  const platform::Rect hover = ThrowOverlayView::extent(frames[2]);
  // A hovering projectile must give a small extent, so a repaint covers only a patch of the
  // screen.
  EXPECT_LT(hover.width, 100) << "a hovering projectile repaints a patch, not the screen";
  EXPECT_LT(hover.height, 100);
  // An empty list must give an empty extent.
  EXPECT_TRUE(ThrowOverlayView::extent(DisplayList()).isEmpty());
}

}  // namespace
}  // namespace tolvane

// The level waveform: each frame against its formulas, and one frame drawn
// through the QPainter back end (kept as grabs/waveform-level1.png).

#include "TolvaneKit/Dizuruvi/DizuruviWaveform.h"
#include "TolvaneKit/Dizuruvi/ReferenceTime.h"
#include "platform/graphics/QPainterRenderer.h"

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <numbers>
#include <vector>

namespace tolvane::kit {
namespace {

using platform::Color;
using platform::Size;

// Fails the test rather than reading past the list: at() throws on a bad index and std::get throws
// when the item holds something other than a stroke.
const platform::StrokeItem& strokeAt(const platform::DisplayList& list, std::size_t index) {
  return std::get<platform::StrokeItem>(list.items().at(index).value);
}

// Keeps only the first point of each path element, so comparing the result with wave() holds only
// while the stroke path is built from one-point elements.
std::vector<platform::Point> pointsOf(const platform::Path& path) {
  std::vector<platform::Point> points;
  for (const auto& e : path.elements()) points.push_back(e.points[0]);
  return points;
}

// The reference instant must map to exactly zero and 1.5 s after it to 1.5, so referenceSeconds
// counts seconds from that instant and keeps fractions.
TEST(DizuruviWaveformTest, ReferenceTimeCountsFrom2001) {
  const auto reference = std::chrono::system_clock::time_point(std::chrono::seconds(978307200));
  EXPECT_DOUBLE_EQ(referenceSeconds(reference), 0);
  EXPECT_DOUBLE_EQ(referenceSeconds(reference + std::chrono::milliseconds(1500)), 1.5);
}

// 73 points give 72 intervals across the width, and the envelope sin(π·i/72) is zero at i = 0 and
// i = 72, so both ends sit on the mid-line y = 28/2 = 14 whatever the phase; the far end is
// compared with a tolerance because sin(π) is not exactly zero in doubles.
TEST(DizuruviWaveformTest, WaveStartsOnTheMidLineForEveryPhase) {
  const Size canvas{117.6, 28};
  for (double phase : {0.0, 0.3, 1.0, 2.5, -7.0, 812345678.9}) {
    const auto points = DizuruviWaveform::wave(canvas, 9, phase);
    ASSERT_EQ(points.size(), 73u);
    EXPECT_EQ(points.front().y, 14) << phase;
    EXPECT_EQ(points.front().x, 0) << phase;
    EXPECT_NEAR(points.back().y, 14, 1e-12) << phase;
    EXPECT_DOUBLE_EQ(points.back().x, 117.6) << phase;
  }
}

TEST(DizuruviWaveformTest, WavePointsFollowTheFormula) {
  const Size canvas{200, 48};
  const double phase = 1.7;
  const auto points = DizuruviWaveform::wave(canvas, 10, phase);
  for (int i : {1, 18, 36, 50, 71}) {
    const double u = std::numbers::pi * i / 72;
    const double expected = 24 + 10 * std::sin(u) * (0.62 * std::sin(2.6 * u - 1.4 * phase) + 0.38 * std::sin(1.2 * u - 0.85 * phase));
    EXPECT_DOUBLE_EQ(points[i].y, expected) << i;
    EXPECT_DOUBLE_EQ(points[i].x, 200.0 * i / 72) << i;
  }
}

// Expected amplitude is 0.78 × mid-line × (b + (1 − b) × level), where b is a breathing floor that
// varies with t; level is clamped to 0…1, so −1 acts as 0 and 2 as 1, while NaN is expected to
// give the full amplitude.
TEST(DizuruviWaveformTest, AmplitudeFollowsTheClampedLevel) {
  const double t = 123.4;
  const double b = 0.62 + 0.08 * std::sin(2.1 * t) + 0.05 * std::sin(5.7 * t);
  const double mid = 14;
  struct Case {
    double level;
    double expected;
  };
  const std::vector<Case> cases = {
      {0, 0.78 * mid * b},
      {1, 0.78 * mid},
      {2, 0.78 * mid},
      {-1, 0.78 * mid * b},
      {std::numeric_limits<double>::quiet_NaN(), 0.78 * mid},
      {0.5, 0.78 * mid * (b + (1 - b) * 0.5)},
  };
  // A fresh waveform per case, so a level set by an earlier case cannot leak into the next.
  for (const auto& c : cases) {
    DizuruviWaveform waveform;
    waveform.level = c.level;
    EXPECT_NEAR(waveform.amplitude(28, t), c.expected, 1e-12) << c.level;
  }
  // At silence the wave still breathes: never flat.
  for (double time : {0.0, 1.0, 2.0, 3.3, 10.0}) EXPECT_GT(DizuruviWaveform{}.amplitude(28, time), 0.4 * 0.78 * mid);
}

// At canvas height 28 the scale is 1 and the default strokes are 2 (main) and 1.68 (echo);
// barWidth 1 thins them to 1.3 and 1.1, and at height 64 the thin main stroke is doubled to 2.6.
TEST(DizuruviWaveformTest, SizeAndStrokeWidths) {
  const DizuruviWaveform standard;
  EXPECT_NEAR(standard.size().width, 117.6, 1e-9);
  EXPECT_EQ(standard.size().height, 28);
  EXPECT_EQ(DizuruviWaveform::scale(28), 1);
  EXPECT_EQ(DizuruviWaveform::scale(48), 1.5);
  EXPECT_DOUBLE_EQ(standard.mainWidth(28), 2);
  EXPECT_DOUBLE_EQ(standard.echoWidth(28), 1.68);
  DizuruviWaveform thin;
  thin.barWidth = 1;
  EXPECT_DOUBLE_EQ(thin.mainWidth(28), 1.3);
  EXPECT_DOUBLE_EQ(thin.echoWidth(28), 1.1);
  EXPECT_DOUBLE_EQ(thin.mainWidth(64), 2.6);
}

// Expected frame order: echo at phase t − 0.2 (accent alpha 0.16), echo at t − 0.4 (alpha 0.09),
// then a layer with one zero-offset shadow holding the main stroke at phase t; at height 48 the
// scale is 1.5, so the echo width is 1.5 × 1.68.
TEST(DizuruviWaveformTest, FrameDrawsTwoEchoesThenTheGlowingMainStroke) {
  DizuruviWaveform waveform;
  waveform.level = 0.7;
  waveform.color = Color::rgb(0.1, 0.2, 0.9);
  waveform.coreColor = Color::rgb(1, 1, 1);
  const Size canvas{201.6, 48};
  const double t = 42.25;
  const auto list = waveform.frame(canvas, t);
  ASSERT_EQ(list.items().size(), 3u);
  // All three strokes share this one amplitude; only their phase differs.
  const double A = waveform.amplitude(48, t);

  const auto& first = strokeAt(list, 0);
  EXPECT_EQ(pointsOf(first.path), DizuruviWaveform::wave(canvas, A, t - 0.2));
  EXPECT_EQ(std::get<Color>(first.paint), Color::rgb(0.1, 0.2, 0.9, 0.16));
  EXPECT_DOUBLE_EQ(first.style.width, 1.5 * 1.68);
  EXPECT_EQ(first.style.cap, platform::StrokeStyle::Cap::round);
  EXPECT_EQ(first.style.join, platform::StrokeStyle::Join::round);
  const auto& second = strokeAt(list, 1);
  EXPECT_EQ(pointsOf(second.path), DizuruviWaveform::wave(canvas, A, t - 0.4));
  EXPECT_EQ(std::get<Color>(second.paint), Color::rgb(0.1, 0.2, 0.9, 0.09));

  const auto& glow = std::get<platform::Layer>(list.items()[2].value);
  // g runs from 0 to 1 with time, so the shadow alpha swings between 0.35 and 0.65 and its radius
  // between 1.5 × 2.8 and 1.5 × 5.0.
  const double g = 0.5 + 0.5 * std::sin(0.9 * t);
  ASSERT_EQ(glow.shadows.size(), 1u);
  EXPECT_NEAR(glow.shadows[0].color.alpha, 0.35 + 0.3 * g, 1e-12);
  EXPECT_NEAR(glow.shadows[0].radius, 1.5 * (2.8 + 2.2 * g), 1e-12);
  EXPECT_EQ(glow.shadows[0].offset, (platform::Point{}));
  const auto& main = std::get<platform::StrokeItem>(glow.items.at(0).value);
  EXPECT_EQ(pointsOf(main.path), DizuruviWaveform::wave(canvas, A, t));
  EXPECT_DOUBLE_EQ(main.style.width, 1.5 * 2);
  // A horizontal gradient across the full width, transparent accent at both ends and core colour
  // at 0.97 alpha in the middle, is what fades the main stroke toward its ends.
  const auto& gradient = std::get<platform::LinearGradient>(main.paint);
  EXPECT_EQ(gradient.start, (platform::Point{0, 0}));
  EXPECT_EQ(gradient.end, (platform::Point{201.6, 0}));
  ASSERT_EQ(gradient.stops.size(), 3u);
  EXPECT_EQ(gradient.stops[0].color, Color::rgb(0.1, 0.2, 0.9, 0));
  EXPECT_EQ(gradient.stops[1].color, Color::rgb(1, 1, 1, 0.97));
  EXPECT_DOUBLE_EQ(gradient.stops[1].location, 0.5);
  EXPECT_EQ(gradient.stops[2].color, Color::rgb(0.1, 0.2, 0.9, 0));
}

// The whole display lists must compare equal, so barCount has no effect on what a frame draws.
TEST(DizuruviWaveformTest, BarCountChangesNothing) {
  DizuruviWaveform few;
  few.barCount = 1;
  DizuruviWaveform many;
  many.barCount = 40;
  EXPECT_EQ(few.frame({117.6, 28}, 5.5), many.frame({117.6, 28}, 5.5));
}

TEST(DizuruviWaveformTest, DrawnFrameHasTheCoreColourAtTheCentreAndFadedEnds) {
  DizuruviWaveform waveform;
  waveform.level = 1;
  const Size canvas = waveform.size();
  const double t = 0;  // phase 0: the main stroke crosses the centre column well inside
  const double scale = 2;
  // A dark appearance: the core (label) colour is white.
  const QImage image = platform::QPainterRenderer(Color::white(0.85)).renderImage(waveform.frame(canvas, t), canvas, scale);
  // The folder is made first so that the save has a place to write; the grab is kept for
  // inspection.
  std::filesystem::create_directories("grabs");
  image.save("grabs/waveform-level1.png");

  const auto points = DizuruviWaveform::wave(canvas, waveform.amplitude(canvas.height, t), t);
  // Pixel coordinates are point coordinates times the render scale of 2; point 36 sits at x =
  // width/2, the gradient's middle stop where the core colour is strongest.
  const QColor centre = image.pixelColor(static_cast<int>(points[36].x * scale), static_cast<int>(points[36].y * scale));
  EXPECT_GT(centre.alpha(), 200);
  EXPECT_GT(centre.red(), 200) << "the white core, not the blue accent";
  EXPECT_GT(centre.green(), 200);
  // Near either end the main stroke has faded out: only the faint echoes remain.
  for (int i : {1, 71}) {
    const QColor end = image.pixelColor(static_cast<int>(points[i].x * scale), static_cast<int>(points[i].y * scale));
    EXPECT_LT(end.alpha(), 110) << i;
    EXPECT_GT(end.blue(), end.red()) << i;
  }
  // The glow lights pixels beside the stroke: the same frame without its
  // shadow is fainter there.
  auto frame = waveform.frame(canvas, t);
  // The last item is the glow layer; clearing its shadows leaves the main stroke unchanged, so any
  // difference in alpha beside the stroke comes from the shadow alone.
  std::get<platform::Layer>(frame.items().back().value).shadows.clear();
  const QImage plain = platform::QPainterRenderer(Color::white(0.85)).renderImage(frame, canvas, scale);
  // Three points below the centre point, which is six pixels at scale 2.
  const QPoint beside(static_cast<int>(points[36].x * scale), static_cast<int>((points[36].y + 3) * scale));
  EXPECT_GT(image.pixelColor(beside).alpha(), plain.pixelColor(beside).alpha() + 5);
}

}  // namespace
}  // namespace tolvane::kit

// The processing pulse: each frame against its formulas.

#include "TolvaneKit/Dizuruvi/DizuruviPulse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace tolvane::kit {
namespace {

using platform::Color;

TEST(DizuruviPulseTest, LineWidthsFollowTheHeight) {
  struct Case {
    double maxHeight;
    double base;
    double glint;
  };
  // The expected widths fit base = 0.1 × max(maxHeight, 14) and glint = base + 0.4. For example,
  // 10 and 14 both give 1.4 and 1.8, while 28 gives 2.8 and 3.2. The pulse is 4.2 × maxHeight
  // wide.
  const std::vector<Case> cases = {{10, 1.4, 1.8}, {14, 1.4, 1.8}, {28, 2.8, 3.2}, {48, 4.8, 5.2}};
  for (const auto& c : cases) {
    DizuruviPulse pulse;
    pulse.maxHeight = c.maxHeight;
    // Drawing at the pulse's own size makes the stroke widths depend on maxHeight alone.
    const auto list = pulse.frame(pulse.size(), 3);
    const auto& base = std::get<platform::StrokeItem>(list.items().at(0).value);
    const auto& glow = std::get<platform::Layer>(list.items().at(1).value);
    const auto& glint = std::get<platform::StrokeItem>(glow.items.at(0).value);
    EXPECT_NEAR(base.style.width, c.base, 1e-12) << c.maxHeight;
    EXPECT_NEAR(glint.style.width, c.glint, 1e-12) << c.maxHeight;
    EXPECT_EQ(base.style.cap, platform::StrokeStyle::Cap::round);
    EXPECT_EQ(base.style.join, platform::StrokeStyle::Join::miter);
    EXPECT_NEAR(pulse.size().width, 4.2 * c.maxHeight, 1e-9);
  }
}

TEST(DizuruviPulseTest, FrameIsABaseLineAndAGlowingGlint) {
  DizuruviPulse pulse;
  pulse.color = Color::rgb(0.2, 0.5, 1);
  pulse.coreColor = Color::rgb(1, 1, 1);
  // 117.6 = 4.2 × 28, so the line runs across the whole canvas at mid height, y = 14.
  const platform::Size canvas{117.6, 28};
  const double t = 7.1;
  const auto list = pulse.frame(canvas, t);
  ASSERT_EQ(list.items().size(), 2u);
  const auto& base = std::get<platform::StrokeItem>(list.items()[0].value);
  EXPECT_EQ(base.path, platform::Path::line({0, 14}, {117.6, 14}));
  const auto& gradient = std::get<platform::LinearGradient>(base.paint);
  ASSERT_EQ(gradient.stops.size(), 3u);
  EXPECT_EQ(gradient.stops[0].color, Color::rgb(0.2, 0.5, 1, 0));
  EXPECT_EQ(gradient.stops[1].color, Color::rgb(1, 1, 1, 0.16));
  EXPECT_EQ(gradient.stops[2].color, Color::rgb(0.2, 0.5, 1, 0));

  const auto& glow = std::get<platform::Layer>(list.items()[1].value);
  // h = 0.5 + 0.5·sin(1.1t) stays in [0, 1]. The shadow's opacity therefore ranges over 0.5–0.8
  // and its radius over 4–6.
  const double h = 0.5 + 0.5 * std::sin(1.1 * t);
  ASSERT_EQ(glow.shadows.size(), 1u);
  EXPECT_NEAR(glow.shadows[0].color.alpha, 0.5 + 0.3 * h, 1e-12);
  EXPECT_NEAR(glow.shadows[0].radius, 4 + 2 * h, 1e-12);
  const auto& glint = std::get<platform::StrokeItem>(glow.items.at(0).value);
  EXPECT_EQ(glint.path, base.path);
  // The glint follows the same path as the base line. Its paint must equal glintGradient for the
  // same width and time.
  EXPECT_EQ(std::get<platform::LinearGradient>(glint.paint), pulse.glintGradient(117.6, t));
}

TEST(DizuruviPulseTest, GlintStopsAreClampedAtTheEnds) {
  const DizuruviPulse pulse;
  struct Case {
    const char* name;
    double t;
    std::vector<double> locations;
  };
  // The glint centre is g = 0.5 + 0.5·sin(1.15t). The stops sit at 0, g − 0.17, g, g + 0.17 and 1,
  // each clamped to [0, 1]. At g = 0 that gives 0, 0, 0, 0.17, 1.
  const double left = -std::numbers::pi / 2 / 1.15;  // sin = -1: g = 0
  const double right = std::numbers::pi / 2 / 1.15;  // sin = 1: g = 1
  const double middle = 0;                            // g = 0.5
  const std::vector<Case> cases = {
      {"at the left end", left, {0, 0, 0, 0.17, 1}},
      {"at the right end", right, {0, 0.83, 1, 1, 1}},
      {"in the middle", middle, {0, 0.33, 0.5, 0.67, 1}},
  };
  for (const auto& c : cases) {
    const auto gradient = pulse.glintGradient(100, c.t);
    ASSERT_EQ(gradient.stops.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_NEAR(gradient.stops[i].location, c.locations[i], 1e-9) << c.name << " " << i;
    EXPECT_EQ(gradient.stops[2].color, Dizuruvi::ink.withOpacity(0.98)) << c.name;
    EXPECT_EQ(gradient.stops[0].color.alpha, 0) << c.name;
    EXPECT_EQ(gradient.stops[4].color.alpha, 0) << c.name;
  }
  // It returns every 2π / 1.15 s.
  EXPECT_NEAR(DizuruviPulse::glintPosition(1.0), DizuruviPulse::glintPosition(1.0 + 2 * std::numbers::pi / 1.15), 1e-12);
}

}  // namespace
}  // namespace tolvane::kit

// The glow, glass rim, glass pill and materialize helpers as display lists.

#include "TolvaneKit/Dizuruvi/DizuruviModifiers.h"

#include <gtest/gtest.h>

#include <vector>

namespace tolvane::kit {
namespace {

using platform::Color;
using platform::DisplayList;
using platform::Rect;

// A single red 10×10 fill is the content each helper wraps, so the helper's own items can be told
// apart from it.
DisplayList content() {
  DisplayList list;
  list.fill(platform::Path::rect({0, 0, 10, 10}), Color::rgb(1, 0, 0));
  return list;
}

TEST(DizuruviModifiersTest, GlowIsTwoCentredShadowsOfTheColour) {
  // With radius 6, the glow is an inner shadow at 0.55 opacity with radius 6, plus an outer one at
  // 0.22 opacity with radius 12. Both have no offset. Without a colour argument, the accent colour
  // is used.
  const auto layer = dizuruviGlow(content(), 6, Color::rgb(0.2, 0.4, 0.6));
  ASSERT_EQ(layer.shadows.size(), 2u);
  EXPECT_EQ(layer.shadows[0], (platform::Shadow{Color::rgb(0.2, 0.4, 0.6, 0.55), 6, {}}));
  EXPECT_EQ(layer.shadows[1], (platform::Shadow{Color::rgb(0.2, 0.4, 0.6, 0.22), 12, {}}));
  EXPECT_EQ(layer.items.size(), 1u);
  const auto standard = dizuruviGlow(content(), 3);
  EXPECT_EQ(standard.shadows[0].color, Dizuruvi::accent.withOpacity(0.55));
}

TEST(DizuruviModifiersTest, GlassRimStrokesInsideTheEdgeAndClipsEverything) {
  const Rect bounds{0, 0, 200, 80};
  Rect frames = GlassFrameKey::defaultValue();
  // The last argument is the rect the rim reports through the `frames` pointer. `frames` starts at
  // GlassFrameKey's default value.
  const auto layer = dizuruviGlass(content(), bounds, Color::white(), 0.18, 12, &frames, Rect{40, 50, 200, 80});
  ASSERT_EQ(layer.clips.size(), 1u);
  EXPECT_EQ(layer.clips[0], platform::Path::roundedRect(bounds, 12));
  ASSERT_EQ(layer.items.size(), 2u);  // the content, then the rim on top
  const auto& rim = std::get<platform::StrokeItem>(layer.items[1].value);
  // The 0.75-wide stroke is inset by half its width, 0.375, so it lies fully inside `bounds`. The
  // corner radius shrinks by the same amount: 12 − 0.375 = 11.625.
  EXPECT_EQ(rim.path, platform::Path::roundedRect(bounds.insetBy(0.375, 0.375), 12 - 0.375));
  EXPECT_DOUBLE_EQ(rim.style.width, 0.75);
  EXPECT_EQ(rim.style.cap, platform::StrokeStyle::Cap::butt);
  EXPECT_EQ(rim.style.join, platform::StrokeStyle::Join::miter);
  EXPECT_EQ(std::get<Color>(rim.paint), Color::white(0.18));
  // It reports where it is; no fill of its own.
  EXPECT_EQ(frames, (Rect{40, 50, 200, 80}));
  EXPECT_FALSE(std::holds_alternative<platform::FillItem>(layer.items[1].value));
}

TEST(DizuruviModifiersTest, GlassPillFillsAVoidCapsuleBehindTheContent) {
  const Rect bounds{0, 0, 120, 30};
  // The capsule's corner radius is half the height: 30 / 2 = 15. Items are, in order, the fill,
  // the content, then the rim.
  const auto layer = dizuruviGlassPill(content(), bounds, Color::white(), 0.3);
  ASSERT_EQ(layer.items.size(), 3u);
  const auto& fill = std::get<platform::FillItem>(layer.items[0].value);
  EXPECT_EQ(fill.path, platform::Path::roundedRect(bounds, 15));
  EXPECT_EQ(std::get<Color>(fill.paint), Dizuruvi::void_.withOpacity(0.82));
  const auto& rim = std::get<platform::StrokeItem>(layer.items[2].value);
  EXPECT_EQ(std::get<Color>(rim.paint), Color::white(0.3));
  EXPECT_EQ(layer.clips.at(0), platform::Path::roundedRect(bounds, 15));
}

TEST(DizuruviModifiersTest, MaterializeTable) {
  using Effect = DizuruviMaterialize::Effect;
  const DizuruviMaterialize shown{true};
  const DizuruviMaterialize hidden{false};
  struct Case {
    const char* name;
    DizuruviMaterialize from;
    DizuruviMaterialize to;
    double elapsed;
    Effect expected;
  };
  // Hidden is scale 0.8, blur 26, opacity 0, and visible is 1, 0, 1. At 0.35 s the ease-in-out
  // progress is 0.5, so every value sits midway: scale 0.9, blur 13, opacity 0.5. Elapsed times of
  // 0.7 s or more give the end state.
  const std::vector<Case> cases = {
      {"resting visible", shown, shown, 0, {1, 0, 1}},
      {"resting hidden", hidden, hidden, 0, {0.8, 26, 0}},
      {"appearing starts hidden", hidden, shown, 0, {0.8, 26, 0}},
      {"appearing halfway (ease-in-out middle)", hidden, shown, 0.35, {0.9, 13, 0.5}},
      {"appearing done at 0.7 s", hidden, shown, 0.7, {1, 0, 1}},
      {"disappearing halfway", shown, hidden, 0.35, {0.9, 13, 0.5}},
      {"disappearing done", shown, hidden, 2, {0.8, 26, 0}},
  };
  for (const auto& c : cases) {
    // `effect` is called on the target state with the previous state and the elapsed seconds.
    const Effect e = c.to.effect(c.from, c.elapsed);
    EXPECT_NEAR(e.scale, c.expected.scale, 1e-9) << c.name;
    EXPECT_NEAR(e.blurRadius, c.expected.blurRadius, 1e-9) << c.name;
    EXPECT_NEAR(e.opacity, c.expected.opacity, 1e-9) << c.name;
  }
}

TEST(DizuruviModifiersTest, MaterializeScalesAboutTheCentreWithoutChangingTheBounds) {
  const Rect bounds{10, 20, 100, 40};
  // Called with no arguments, effect() gives the resting effect, here the hidden one. The anchor
  // is the centre of `bounds`: (10 + 100/2, 20 + 40/2) = (60, 40). The content's own path keeps
  // its original coordinates.
  const auto layer = DizuruviMaterialize::apply(content(), bounds, DizuruviMaterialize{false}.effect());
  EXPECT_DOUBLE_EQ(layer.transform.scale, 0.8);
  EXPECT_EQ(layer.transform.anchor, (platform::Point{60, 40}));
  EXPECT_DOUBLE_EQ(layer.blurRadius, 26);
  EXPECT_DOUBLE_EQ(layer.opacity, 0);
  EXPECT_EQ(std::get<platform::FillItem>(layer.items.at(0).value).path, platform::Path::rect({0, 0, 10, 10}));
}

TEST(DizuruviModifiersTest, SignatureGradientRunsCornerToCorner) {
  // The gradient runs from the rect's top-left to its bottom-right, with accent and
  // accentSecondary as its two stops.
  const auto gradient = Dizuruvi::signatureGradient(Dizuruvi::accent, Dizuruvi::accentSecondary, {0, 0, 50, 20});
  EXPECT_EQ(gradient.start, (platform::Point{0, 0}));
  EXPECT_EQ(gradient.end, (platform::Point{50, 20}));
  ASSERT_EQ(gradient.stops.size(), 2u);
  EXPECT_EQ(gradient.stops[0].color, Color::rgb(0.30, 0.66, 1.0));
  EXPECT_EQ(gradient.stops[1].color, Color::rgb(0.62, 0.42, 1.0));
  EXPECT_EQ(Dizuruvi::ink.role, Color::Role::label);
}

}  // namespace
}  // namespace tolvane::kit

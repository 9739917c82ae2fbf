/*
 * Drives the ThrowOverlay controller against the fake desktop of OverlayTestDesktop: one 1920 ×
 * 1080 screen, an active editor window as the target, and a clock moved by advance(). Each test
 * launches a throw, then checks the stage panels recorded in `tracks`, the phase, and the model's
 * points and times as the clock moves and as arming, impact, recall or a screen change arrive. The
 * times pinned here are a 0.18 s flight, a 0.15 s cap on the insert delay, a recall near 2.68 s
 * for an unarmed throw, a fade of about 0.14 s, a 0.4 s landing burst and a 0.26 s reduced-motion
 * ring.
 */
#include "app/Overlays/ThrowOverlay.h"

#include "platform/core/UUID.h"
#include "tests/app/Overlays/OverlayTestDesktop.h"

#include <gtest/gtest.h>

#include <chrono>

namespace tolvane {
namespace {

using Phase = ThrowFlight::Flight::Phase;
using platform::Rect;

// Combines gtest with the fake desktop's services, screens, windows, settings, clock and recorded
// panel tracks.
class ThrowOverlayTest : public testing::Test, protected test::OverlayTestDesktop {
protected:
  // The editor's top-left frame becomes y-up {200, 280, 1000, 700} because 1080 − 100 − 700 = 280.
  // The points expected below are in the stage's y-up coordinates.
  ThrowOverlayTest() {
    screens.list.push_back({{0, 0, 1920, 1080}, {0, 0, 1920, 1050}, 0, std::nullopt, "main"});
    permissions.accessibilityTrusted = true;
    platform::DesktopWindow editor;
    editor.id = 1;
    editor.frame = {200, 100, 1000, 700};  // top-left: y-up {200, 280, 1000, 700}
    editor.pid = 42;
    editor.mapped = true;
    windows.active = editor;
    windows.stacking = {editor};
  }

  // The controller is built lazily, so a test can change settings, screens or windows before the
  // first launch.
  ThrowOverlay& controller() {
    if (!overlay) {
      overlay = std::make_unique<ThrowOverlay>(settings, services());
    }
    return *overlay;
  }
  // Seconds since the loop clock's epoch, the same scale as the model's times: a launch after
  // advance(0.1) has launchedAt 0.1.
  double now() const { return std::chrono::duration<double>(loop.now().time_since_epoch()).count(); }
  // Only the most recent panel is looked at; earlier ones are held and checked by hand where
  // needed.
  bool stageShown() const { return !tracks.empty() && tracks.back()->visible; }

  std::unique_ptr<ThrowOverlay> overlay;
};

TEST_F(ThrowOverlayTest, ALaunchShowsAScreenSizedStageAimedAtTheTarget) {
  ASSERT_TRUE(controller().launch());
  EXPECT_EQ(controller().phase(), Phase::flying);
  ASSERT_TRUE(stageShown());
  EXPECT_EQ(tracks.back()->currentFrame, (Rect{0, 0, 1920, 1080}));
  EXPECT_EQ(tracks.back()->currentAlpha, 1);
  // The impact point is the target's centre (700, 630) raised by 56, 8 % of its 700 height. The
  // origin's x, 960, is the middle of the screen.
  EXPECT_EQ(controller().model().impactPoint, (platform::Point{700, 630 + 56}));
  EXPECT_EQ(controller().model().origin, (platform::Point{960, 14 + 17})) << "bottom centre by default";
  EXPECT_EQ(controller().model().projectile.symbolName, "waveform");
  EXPECT_FALSE(tracks.back()->drawing.isEmpty()) << "the wind-up is drawn at once";

  // Frames keep coming while the stage is up.
  const platform::DisplayList first = tracks.back()->drawing;
  // Moving the clock must repaint the stage with a different frame.
  advance(0.1);
  EXPECT_NE(tracks.back()->drawing, first);
}

TEST_F(ThrowOverlayTest, RefusalsLeaveTheTextToGoInAtOnce) {
  settings.throwAnimation = false;
  EXPECT_FALSE(controller().launch());
  // armImpact returns how long to hold the text back; with no flight it is 0, so the text goes in
  // at once.
  EXPECT_EQ(controller().armImpact(), 0);
  EXPECT_TRUE(tracks.empty());

  // Switching throwing off leaves a throw already on screen alone.
  settings.throwAnimation = true;
  ASSERT_TRUE(controller().launch());
  // Turning the setting off only refuses new launches.
  settings.throwAnimation = false;
  EXPECT_FALSE(controller().launch());
  EXPECT_TRUE(stageShown());
  EXPECT_EQ(controller().phase(), Phase::flying);

  // No target: the previous throw is cleared first.
  settings.throwAnimation = true;
  // Without accessibility trust and with no stacked windows there is no target. The launch fails
  // and takes down the throw still flying.
  permissions.accessibilityTrusted = false;
  windows.stacking.clear();
  EXPECT_FALSE(controller().launch());
  EXPECT_FALSE(stageShown());
  EXPECT_EQ(controller().phase(), Phase::idle);
  EXPECT_EQ(controller().armImpact(), 0);

  // Without a compositor the stage could not be transparent.
  permissions.accessibilityTrusted = true;
  // An opaque backdrop refuses the launch before any panel is made, so the one panel recorded is
  // still the one from the launch above.
  appearance.backdropKind = platform::Backdrop::opaque;
  EXPECT_FALSE(controller().launch());
  EXPECT_EQ(tracks.size(), 1u);
}

TEST_F(ThrowOverlayTest, ArmImpactBendsTheFlightToLandWhenTheTextGoesIn) {
  struct Row {
    double armedAt, delay;
  };
  // Each row arms at armedAt after a fresh launch. The delay is 0.18 − armedAt capped at 0.15, and
  // the retarget starts from the plain progress armedAt / 0.18. For example, 0.05 gives a delay of
  // 0.13, p0 ≈ 0.278 and impactAt 0.18.
  for (const Row& row : {Row{0.03, 0.15}, Row{0.05, 0.13}, Row{1, 0}}) {
    SCOPED_TRACE(row.armedAt);
    ASSERT_TRUE(controller().launch());
    const double launched = now();
    advance(row.armedAt);
    EXPECT_NEAR(controller().armImpact(), row.delay, 1e-9);
    const auto bend = controller().model().retarget;
    ASSERT_TRUE(bend);
    EXPECT_NEAR(bend->at, row.armedAt, 1e-9);
    EXPECT_NEAR(bend->impactAt, row.armedAt + row.delay, 1e-9);
    EXPECT_NEAR(bend->p0, std::min(row.armedAt / 0.18, 1.0), 1e-9);
    EXPECT_DOUBLE_EQ(ThrowFlight::progress(bend->impactAt, bend), 1);
    // The landing time, counted from the launch, equals now plus the returned delay, so text held
    // back for the delay goes in as the projectile lands.
    EXPECT_NEAR(launched + bend->impactAt, now() + row.delay, 1e-9);
    // Armed, it is never recalled by the hover cap.
    advance(3);
    EXPECT_EQ(controller().phase(), Phase::flying) << "keeps hovering until the impact";
    // The impact and then 0.5 s, past the 0.4 s burst, let the stage come down before the next row
    // launches again.
    controller().impact();
    advance(0.5);
  }
}

TEST_F(ThrowOverlayTest, ArmingTwiceBendsAgainFromWhereTheFlightStands) {
  ASSERT_TRUE(controller().launch());
  advance(0.03);
  // The first arm at 0.03 hits the cap, bending the flight to land at 0.18 from p0 = 1/6.
  EXPECT_NEAR(controller().armImpact(), 0.15, 1e-9);
  advance(0.06);
  // 0.09 s: bent progress 1/6 + (5/6)(0.06/0.15) = 0.5; delay from the same launch 0.09.
  EXPECT_NEAR(controller().armImpact(), 0.09, 1e-9);
  EXPECT_NEAR(controller().model().retarget->p0, 0.5, 1e-9);
  // At 0.29 s the bent flight has landed, so a third arm waits 0 and starts from 1.
  advance(0.2);
  EXPECT_NEAR(controller().armImpact(), 0, 1e-9);
  EXPECT_EQ(controller().model().retarget->p0, 1) << "already landed";
}

TEST_F(ThrowOverlayTest, AnUnarmedThrowIsRecalledAtTheHoverCapAndClearedAfterTheFade) {
  ASSERT_TRUE(controller().launch());
  // The recall falls between 2.679 and 2.681 s after the launch. The stage then fades for about
  // 0.14 s before it is hidden and the phase returns to idle.
  advance(2.679);
  EXPECT_EQ(controller().phase(), Phase::flying);
  advance(0.002);
  EXPECT_EQ(controller().phase(), Phase::recalled);
  EXPECT_TRUE(stageShown()) << "fading";
  advance(0.137);
  EXPECT_TRUE(stageShown());
  advance(0.003);
  EXPECT_FALSE(stageShown());
  EXPECT_EQ(controller().phase(), Phase::idle);
  EXPECT_FALSE(controller().panel());

  controller().impact();
  EXPECT_FALSE(controller().model().impactedAt) << "an impact after the recall does nothing";
}

// The impact lands after waiting the armed delay; the later recall and screen change must neither
// change the phase nor set recalledAt.
TEST_F(ThrowOverlayTest, TheFirstOfImpactAndRecallWins) {
  ASSERT_TRUE(controller().launch());
  advance(0.05);
  advance(controller().armImpact());
  controller().impact();
  const double impacted = now();
  controller().recall();
  events.changeScreens();
  EXPECT_EQ(controller().phase(), Phase::impacted);
  EXPECT_FALSE(controller().model().recalledAt);
  // The stage stays up for 0.4 s from the impact and is gone 0.002 s after that.
  advance(0.399);
  EXPECT_TRUE(stageShown()) << "the burst completes";
  EXPECT_EQ(*controller().model().impactedAt, impacted);
  advance(0.002);
  EXPECT_FALSE(stageShown());
}

TEST_F(ThrowOverlayTest, AScreenChangeRecallsAThrowInFlight) {
  ASSERT_TRUE(controller().launch());
  advance(0.1);
  events.changeScreens();
  EXPECT_EQ(controller().phase(), Phase::recalled);
  EXPECT_TRUE(controller().model().recalledAt);
  // Recalled at 0.1 s, the fade is over within 0.141 s.
  advance(0.141);
  EXPECT_FALSE(stageShown());
}

// With reduced motion nothing is drawn in flight, so no stage exists and nothing recalls the
// throw. The impact alone opens a stage with one ring, gone between 0.259 and 0.261 s.
TEST_F(ThrowOverlayTest, ReduceMotionShowsOnlyTheLandingRingForAQuarterSecond) {
  appearance.motionReduced = true;
  ASSERT_TRUE(controller().launch());
  EXPECT_TRUE(tracks.empty()) << "no stage in flight";
  EXPECT_EQ(controller().armImpact(), 0);
  advance(5);
  EXPECT_EQ(controller().phase(), Phase::flying) << "no hover cap without a stage";
  controller().impact();
  ASSERT_TRUE(stageShown());
  EXPECT_EQ(tracks.back()->drawing.items().size(), 1u) << "a single ring";
  advance(0.259);
  EXPECT_TRUE(stageShown());
  advance(0.002);
  EXPECT_FALSE(stageShown());
}

// A second launch at 0.1 s hides the first panel and makes a new one with no retarget. The hover
// cap then counts from the second launch: the throw still flies at 2.7 s on the clock, past the
// first throw's 2.68, and is recalled by 2.8.
TEST_F(ThrowOverlayTest, ANewLaunchClearsThePreviousStageAndStartsAFreshWindUp) {
  ASSERT_TRUE(controller().launch());
  auto first = tracks.back();
  advance(0.1);
  ASSERT_TRUE(controller().launch());
  EXPECT_FALSE(first->visible);
  ASSERT_EQ(tracks.size(), 2u);
  EXPECT_TRUE(tracks.back()->visible);
  EXPECT_NEAR(controller().model().launchedAt, 0.1, 1e-9);
  EXPECT_FALSE(controller().model().retarget);
  // The first throw's hover cap went with it.
  advance(2.6);
  EXPECT_EQ(controller().phase(), Phase::flying);
  advance(0.1);
  EXPECT_EQ(controller().phase(), Phase::recalled);
}

TEST_F(ThrowOverlayTest, TheOriginIsTheHUDsBoxOnTheTargetsScreen) {
  // A second screen right of the primary, with a top inset.
  screens.list.push_back({{1920, 0, 1280, 800}, {1920, 0, 1280, 770}, 30, std::nullopt, "side"});
  windows.active->frame = {2000, 1080 - 600, 800, 500};  // y-up {2000, 100, 800, 500}
  settings.hudPlacement = HUDPlacement::corner;
  settings.hudCorner = HUDCorner::topRight;
  // A custom indicator ID is set alongside realRevolver, so the projectile should not be the
  // bullet.
  settings.activeCustomIndicatorID = platform::UUID::random();
  settings.indicatorKind = IndicatorKind::realRevolver;
  ASSERT_TRUE(controller().launch());
  EXPECT_EQ(tracks.back()->currentFrame, (Rect{1920, 0, 1280, 800}));
  // With the top-right corner placement, the origin is measured within this screen's 770-high
  // visible area and its inset of 30.
  EXPECT_EQ(controller().model().origin, (platform::Point{1280 - 48, 770 - 31 - 30}));
  EXPECT_EQ(controller().model().impactPoint, (platform::Point{2400 - 1920, 350 + 40}));
  EXPECT_EQ(controller().model().projectile, ThrowProjectile::orb()) << "custom indicators throw the orb";
}

}  // namespace
}  // namespace tolvane

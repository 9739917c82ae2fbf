/*
 * Drives HUDPanelController with engine states, settings changes and desktop events, and checks
 * the overlay panel it builds: its frame, alpha, visibility and blur hints. The fixture wires a
 * virtual main loop, so time moves only through advance, a factory that records panels and counts
 * them in built, and settable screens, appearance and permissions. The controller is made on first
 * use, and panel() turns null once the controller has ordered its panel out and destroyed it.
 */
#include "app/Overlays/HUDPanelController.h"

#include "app/Overlays/CustomIndicatorStore.h"
#include "app/Overlays/FrameCache.h"
#include "app/Overlays/HUDLayout.h"
#include "platform/appearance/SettableAppearance.h"
#include "platform/core/VirtualMainLoop.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/desktop/DesktopEvents.h"
#include "platform/overlay/RecordingOverlayPanel.h"
#include "platform/permissions/SettablePermissions.h"
#include "platform/screens/SettableDesktopWindows.h"
#include "platform/screens/SettableScreens.h"
#include "platform/text/FakeTextMeasurer.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>

namespace tolvane {
namespace {

using namespace std::chrono_literals;

class HUDPanelControllerTest : public ::testing::Test {
protected:
  HUDPanelControllerTest() {
    // One 1440 × 900 screen whose desktop panel takes 30 points at the bottom.
    screens.list.push_back({{0, 0, 1440, 900}, {0, 30, 1440, 870}, 0, std::nullopt, "main"});
    // Indicator mode, so engine states build a panel; one test switches to live transcript, where
    // none is built.
    settings.hudDisplayMode = HUDDisplayMode::indicator;
  }

  // Made on first use so a test can set settings first; hud.reset() makes the next call build a
  // new controller with the current settings.
  HUDPanelController& controller() {
    if (!hud) {
      hud = std::make_unique<HUDPanelController>(
          settings, HUDPanelServices{loop,
                                     [this] {
                                       auto panel = std::make_unique<platform::RecordingOverlayPanel>();
                                       // Counted so a test can tell a fresh panel from a reused
                                       // one.
                                       ++built;
                                       return panel;
                                     },
                                     screens, windows, permissions, appearance, events, text, store, frames});
    }
    return *hud;
  }
  platform::RecordingOverlayPanel* panel() {
    // The cast holds because the factory above makes only RecordingOverlayPanel.
    return static_cast<platform::RecordingOverlayPanel*>(controller().panel());
  }
  void advance(double seconds) {
    // duration_cast truncates toward zero when converting to platform::Duration.
    loop.advance(std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(seconds)));
  }

  platform::VirtualMainLoop loop;
  platform::InMemoryUserDefaults defaults;
  test::TemporaryFolder folder;
  // Settings kept in in-memory defaults, with a language list of just en and the temporary folder
  // as storage.
  AppSettings settings{AppSettings::Services{defaults, nullptr, [] { return std::vector<std::string>{"en"}; },
                                             folder.path()}};
  platform::SettableScreens screens;
  platform::SettableDesktopWindows windows;
  platform::SettablePermissions permissions;
  platform::SettableAppearance appearance;
  platform::ScriptedDesktopEvents events;
  platform::FakeTextMeasurer text;
  CustomIndicatorStore store{folder.path()};
  FrameCache frames{folder.path()};
  int built = 0;
  std::unique_ptr<HUDPanelController> hud;
};

TEST_F(HUDPanelControllerTest, LiveTranscriptModeBuildsNoPanel) {
  settings.hudDisplayMode = HUDDisplayMode::liveTranscript;
  for (auto state : {EngineState::listening(), EngineState::transcribing(), EngineState::injecting(),
                     EngineState::idle(), EngineState::error("x")}) {
    controller().update(state);
  }
  // Even after five seconds no panel has been made for any of the states.
  advance(5);
  EXPECT_EQ(built, 0);
}

TEST_F(HUDPanelControllerTest, ListeningShowsAFreshPanelAtTheBottomCentre) {
  controller().update(EngineState::listening());
  ASSERT_NE(panel(), nullptr);
  EXPECT_TRUE(panel()->visible);
  EXPECT_EQ(panel()->currentAlpha, 1);
  const auto layout = HUDLayout::make(HUDSize::standard, IndicatorKind::whiteWave, std::nullopt);
  // Centred on the 1440-point screen and 14 points above the 30-point desktop panel.
  EXPECT_DOUBLE_EQ(panel()->currentFrame.x, 720 - layout.normalWidth / 2);
  EXPECT_DOUBLE_EQ(panel()->currentFrame.y, 30 + 14);
  // 43 is the standard pill height, and the blur radius is half of it.
  EXPECT_DOUBLE_EQ(panel()->currentFrame.height, 43);
  EXPECT_EQ(panel()->blurCornerRadius, 21.5);  // the glass asks the compositor to blur
  EXPECT_FALSE(panel()->drawing.isEmpty());
  controller().update(EngineState::listening());
  EXPECT_EQ(built, 2);  // every dictation starts with a new panel
}

TEST_F(HUDPanelControllerTest, CopperPanKeepsTheHUDUntilItsProcessingAnimationEnds) {
  settings.indicatorKind = IndicatorKind::copperPan;
  controller().update(EngineState::listening());
  controller().update(EngineState::transcribing());
  // Idle arrives 0.4 s after transcribing began; the panel stays opaque through t = 1.49, still
  // exists at 1.51, is fading at 1.6 and gone at 1.7, so the processing animation ends 1.5 s after
  // transcribing began, not after idle.
  advance(0.4);
  controller().update(EngineState::idle());
  advance(1.09);
  EXPECT_EQ(panel()->currentAlpha, 1) << "still in the tail";
  advance(0.02);
  ASSERT_NE(panel(), nullptr);
  advance(0.09);
  EXPECT_GT(panel()->currentAlpha, 0.0);
  EXPECT_LT(panel()->currentAlpha, 1.0) << "fading";
  EXPECT_TRUE(panel()->visible);
  advance(0.1);
  // Ordered out and destroyed: the panel cannot be read any more.
  EXPECT_EQ(panel(), nullptr) << "ordered out after the fade";
  EXPECT_EQ(built, 1);
}

TEST_F(HUDPanelControllerTest, NoTailFadesAtOnce) {
  struct Row {
    const char* what;
    IndicatorKind kind;
    bool reduceMotion;
    double processingFor;
    bool reachProcessing;
  };
  // Each row ends processing with nothing left to play: the copper pan already past its 1.5 s, a
  // looping or wave design, reduced motion, or no processing at all; each must be gone 0.19 s
  // after idle.
  const Row rows[] = {
      {"late copper pan", IndicatorKind::copperPan, false, 2.0, true},
      {"looping design", IndicatorKind::retroFox, false, 0.1, true},
      {"wave", IndicatorKind::whiteWave, false, 0.1, true},
      {"reduced motion", IndicatorKind::copperPan, true, 0.1, true},
      {"never processed", IndicatorKind::copperPan, false, 0.1, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // A new controller per row, so each row's settings are read afresh.
    hud.reset();
    settings.indicatorKind = row.kind;
    appearance.motionReduced = row.reduceMotion;
    controller().update(EngineState::listening());
    if (row.reachProcessing) controller().update(EngineState::transcribing());
    advance(row.processingFor);
    controller().update(EngineState::idle());
    advance(0.19);
    EXPECT_EQ(panel(), nullptr);
  }
}

TEST_F(HUDPanelControllerTest, ListeningCancelsTailAndFade) {
  settings.indicatorKind = IndicatorKind::copperPan;
  controller().update(EngineState::listening());
  controller().update(EngineState::transcribing());
  controller().update(EngineState::idle());  // a 1.5 s tail
  // Listening during the tail cancels it: three seconds later the panel is still shown.
  controller().update(EngineState::listening());
  advance(3);
  ASSERT_NE(panel(), nullptr);
  EXPECT_TRUE(panel()->visible);

  // An error starts the hide; listening 0.1 s later brings the panel back at full alpha.
  controller().update(EngineState::error("broken"));
  advance(0.1);
  controller().update(EngineState::listening());
  advance(1);
  ASSERT_NE(panel(), nullptr);
  EXPECT_EQ(panel()->currentAlpha, 1);
  EXPECT_TRUE(panel()->visible);
}

TEST_F(HUDPanelControllerTest, LevelMeterAndSlowForm) {
  controller().setLevel(0.1f);
  // The same first-sample value HUDLevelMeter gives for 0.1.
  EXPECT_EQ(controller().model().audioLevel.get(), 1.0);
  controller().setSlow(true);  // hidden: the model only
  EXPECT_EQ(built, 0);
  controller().update(EngineState::listening());
  const auto layout = HUDLayout::make(HUDSize::standard, IndicatorKind::whiteWave, std::nullopt);
  // The first showing already uses the slow width, 301.4 at standard size.
  EXPECT_DOUBLE_EQ(panel()->currentFrame.width, layout.slowWidth);
  // Cleared so any later resize can be seen.
  panel()->currentFrame = {};
  controller().setSlow(true);  // the same value: nothing happens
  EXPECT_EQ(panel()->currentFrame, platform::Rect{});
  controller().setSlow(false);
  // Back to the normal width, recentred at 720 − 163.4 / 2.
  EXPECT_DOUBLE_EQ(panel()->currentFrame.width, layout.normalWidth);
  EXPECT_DOUBLE_EQ(panel()->currentFrame.x, 720 - layout.normalWidth / 2);
}

TEST_F(HUDPanelControllerTest, ASizeChangeRebuildsAVisibleHUDKeepingItsMode) {
  controller().update(EngineState::listening());
  controller().update(EngineState::transcribing());
  settings.hudSize = HUDSize::extraLarge;
  // The size change rebuilt the shown HUD at once as a second panel, 59 points high at extra
  // large.
  EXPECT_EQ(built, 2);
  ASSERT_NE(panel(), nullptr);
  EXPECT_TRUE(panel()->visible);
  EXPECT_DOUBLE_EQ(panel()->currentFrame.height, 59);
  // The rebuilt HUD keeps the processing mode it had.
  EXPECT_EQ(controller().model().mode.get(), HUDMode::processing);
  controller().update(EngineState::error("x"));
  // A second after the error the HUD is hidden, so the size change below builds nothing.
  advance(1);
  settings.hudSize = HUDSize::small;
  EXPECT_EQ(built, 2) << "a hidden HUD is built at the next showing";
}

TEST_F(HUDPanelControllerTest, FivePlacements) {
  struct Row {
    HUDPlacement placement;
    HUDCorner corner;
    double x, y;
  };
  // The standard wave width and pill height.
  const double w = 163.4, h = 43;
  // Bottom rows sit at 44, 14 points above the 30-point desktop panel; top rows 14 below the
  // screen top, 900 − 43 − 14 = 843; right rows at 1440 − 163.4 − 14 = 1262.6.
  const Row rows[] = {
      {HUDPlacement::bottomCenter, HUDCorner::topLeft, 720 - w / 2, 44},
      {HUDPlacement::corner, HUDCorner::topLeft, 14, 900 - h - 14},
      {HUDPlacement::corner, HUDCorner::topRight, 1440 - w - 14, 900 - h - 14},
      {HUDPlacement::corner, HUDCorner::bottomLeft, 14, 44},
      {HUDPlacement::corner, HUDCorner::bottomRight, 1440 - w - 14, 44},
  };
  controller().update(EngineState::listening());
  for (const auto& row : rows) {
    // Only the settings change inside the loop; the shown panel moves without another update.
    settings.hudPlacement = row.placement;
    settings.hudCorner = row.corner;
    ASSERT_NE(panel(), nullptr);
    EXPECT_NEAR(panel()->currentFrame.x, row.x, 1e-9);
    EXPECT_NEAR(panel()->currentFrame.y, row.y, 1e-9);
    // Corner placements drop the chrome and the blur request; only bottom centre asks for blur.
    EXPECT_EQ(controller().model().chromeless.get(), row.placement == HUDPlacement::corner);
    EXPECT_EQ(panel()->blurCornerRadius.has_value(), row.placement == HUDPlacement::bottomCenter);
  }
}

TEST_F(HUDPanelControllerTest, GlassIsRestatedAfterDesktopSwitchWakeAndScreenChange) {
  controller().update(EngineState::listening());
  auto* shown = panel();
  // Unary plus turns each capture-free lambda into a plain function pointer, so the three share
  // one type in the list.
  for (auto fire : {+[](platform::ScriptedDesktopEvents& e) { e.switchDesktop(); },
                    +[](platform::ScriptedDesktopEvents& e) { e.wake(); },
                    +[](platform::ScriptedDesktopEvents& e) { e.changeScreens(); }}) {
    const int before = shown->blurHintsSet;
    fire(events);
    // Each event restates the glass twice: once between 0.14 and 0.16 s after it, and again by
    // 0.46 s.
    advance(0.14);
    EXPECT_EQ(shown->blurHintsSet, before);
    advance(0.02);
    EXPECT_EQ(shown->blurHintsSet, before + 1);
    advance(0.3);
    EXPECT_EQ(shown->blurHintsSet, before + 2);
  }
  // With a translucent backdrop the next restatement clears the blur radius.
  appearance.backdropKind = platform::Backdrop::translucent;
  events.switchDesktop();
  advance(0.5);
  EXPECT_EQ(shown->blurCornerRadius, std::nullopt) << "no blur to ask for: the stand-in tint is drawn";
}

TEST_F(HUDPanelControllerTest, SwitchingToLiveTranscriptFadesTheHUD) {
  controller().update(EngineState::listening());
  // Changing the mode alone, with no new engine state, hides the shown HUD within 0.2 s.
  settings.hudDisplayMode = HUDDisplayMode::liveTranscript;
  advance(0.2);
  EXPECT_EQ(panel(), nullptr);
}

}  // namespace
}  // namespace tolvane

/*
 * Checks how ThrowTarget::resolve picks the rectangle and screen a throw aims at, from settable
 * screens, desktop windows and permissions. With the accessibility grant, the focused window is
 * taken when it is wide enough and mostly on a screen. Otherwise the first ordinary, mapped window
 * of the focused window's process on the current desktop in the stacking list answers. Window
 * rects arrive y-down and come back y-up, flipped by the primary screen's height of 1080.
 * ThrowTarget::screen is also tested alone: it gives the screen holding the rect's centre, else
 * the one the rect overlaps most.
 */
#include "app/Overlays/ThrowTarget.h"

#include "platform/permissions/SettablePermissions.h"
#include "platform/screens/SettableDesktopWindows.h"
#include "platform/screens/SettableScreens.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

using platform::DesktopWindow;
using platform::Rect;
using platform::ScreenInfo;

// Uses the frame as the usable area as well, so no screen edge is set aside.
ScreenInfo screen(Rect frame, const char* name) { return {frame, frame, 0, std::nullopt, name}; }

// Every window defaults to process 42, mapped and on desktop 0, so each test changes only what it
// means to exclude.
DesktopWindow window(std::uint64_t id, Rect frame, std::int64_t pid = 42) {
  DesktopWindow w;
  w.id = id;
  w.frame = frame;
  w.pid = pid;
  w.mapped = true;
  w.desktop = 0;
  return w;
}

class ThrowTargetTest : public testing::Test {
protected:
  ThrowTargetTest() { screens.list.push_back(screen({0, 0, 1920, 1080}, "main")); }

  std::optional<ThrowTarget::Resolved> resolve() { return ThrowTarget::resolve(screens, windows, permissions); }

  platform::SettableScreens screens;
  platform::SettableDesktopWindows windows;
  platform::SettablePermissions permissions;
};

// With no screen, resolve gives up before asking the desktop for the active window, as the read
// counter shows.
TEST_F(ThrowTargetTest, NoScreensMeansNoTargetWithoutAnyLookup) {
  screens.list.clear();
  permissions.accessibilityTrusted = true;
  windows.active = window(1, {100, 100, 800, 600});
  EXPECT_FALSE(resolve());
  EXPECT_EQ(windows.activeWindowReads, 0);
}

// Window 2 is larger, but the focused window still wins; its y-up y is 1080 − (80 + 600) = 400.
TEST_F(ThrowTargetTest, TheFocusedWindowWinsWhenTrustedAndConvertsToYUp) {
  permissions.accessibilityTrusted = true;
  windows.active = window(1, {100, 80, 800, 600});
  windows.stacking = {window(2, {0, 0, 1000, 700}), *windows.active};
  const auto target = resolve();
  ASSERT_TRUE(target);
  EXPECT_EQ(target->source, ThrowTarget::Source::accessibility);
  EXPECT_EQ(target->rect, (Rect{100, 1080 - 680, 800, 600}));
  EXPECT_EQ(target->screen.name, "main");
}

// Each decoy fails one rule: a dock type, process 7, desktop 2, or unmapped. The window with
// desktop 0xFFFFFFFF is accepted, and it is taken over the active window because it comes first in
// the list.
TEST_F(ThrowTargetTest, WithoutTheGrantTheWindowListOfTheFocusedProcessAnswers) {
  windows.active = window(1, {100, 80, 800, 600});
  auto dock = window(3, {0, 0, 1920, 40});
  dock.type = "dock";
  auto otherProcess = window(4, {50, 50, 900, 900}, 7);
  auto elsewhere = window(5, {60, 60, 900, 900});
  elsewhere.desktop = 2;
  auto unmapped = window(6, {70, 70, 900, 900});
  unmapped.mapped = false;
  auto everywhere = window(8, {300, 200, 500, 400});
  everywhere.desktop = 0xFFFFFFFF;
  windows.stacking = {dock, otherProcess, elsewhere, unmapped, everywhere, *windows.active};
  const auto target = resolve();
  ASSERT_TRUE(target);
  EXPECT_EQ(target->source, ThrowTarget::Source::windowList);
  EXPECT_EQ(target->rect, (Rect{300, 1080 - 600, 500, 400})) << "the first ordinary window of the process";
  // name and sourceNamed map between a source and its string; an unknown string gives none.
  EXPECT_EQ(ThrowTarget::name(target->source), "CGWindowList");
  EXPECT_EQ(ThrowTarget::sourceNamed("AXFocusedWindow"), ThrowTarget::Source::accessibility);
  EXPECT_EQ(ThrowTarget::sourceNamed("focus"), std::nullopt);
}

// Widths 150 and 159 are refused and 160 is accepted even at 100 points high; y is 1080 − (300 +
// 100) = 680.
TEST_F(ThrowTargetTest, ATooNarrowFocusedWindowGivesWayToTheListsFirstLargeEnoughWindow) {
  permissions.accessibilityTrusted = true;
  windows.active = window(1, {100, 80, 150, 400});
  windows.stacking = {*windows.active, window(2, {100, 100, 159, 900}), window(3, {400, 300, 160, 100})};
  const auto target = resolve();
  ASSERT_TRUE(target);
  EXPECT_EQ(target->source, ThrowTarget::Source::windowList);
  EXPECT_EQ(target->rect, (Rect{400, 1080 - 400, 160, 100}));
}

TEST_F(ThrowTargetTest, RefusesWhatNeitherSourceCanVouchFor) {
  permissions.accessibilityTrusted = true;
  // 70 % hangs off the right edge.
  windows.active = window(1, {1920 - 300, 100, 1000, 400});
  windows.stacking = {*windows.active};
  // The same window is the whole list, so the list cannot answer either.
  EXPECT_FALSE(resolve());

  auto dialog = window(2, {100, 100, 800, 600});
  dialog.type = "dialog";
  windows.active = dialog;
  permissions.accessibilityTrusted = false;
  windows.stacking = {dialog};
  EXPECT_FALSE(resolve()) << "only ordinary windows stand in for the focused one";

  windows.active.reset();
  EXPECT_FALSE(resolve()) << "a desktop that cannot answer gives none";
}

// Centre 1400 lies on the right screen. Centre 1050 lies in the gap, so overlap decides: 950–1000
// and 1100–1150 tie at 50 each, while 960 gives 40 against 60. A rect on no screen, or one of zero
// width, gives none.
TEST_F(ThrowTargetTest, ScreenIsTheOneHoldingTheCentreElseTheLargerOverlapEarlierOnTies) {
  // A 100-point gap between the two screens.
  const std::vector<ScreenInfo> list{screen({0, 0, 1000, 1000}, "left"), screen({1100, 0, 1000, 1000}, "right")};
  EXPECT_EQ(ThrowTarget::screen({1200, 100, 400, 300}, list)->name, "right");
  EXPECT_EQ(ThrowTarget::screen({950, 100, 200, 200}, list)->name, "left") << "50 points on each: the earlier";
  EXPECT_EQ(ThrowTarget::screen({960, 100, 200, 200}, list)->name, "right") << "60 points against 40";
  EXPECT_FALSE(ThrowTarget::screen({5000, 5000, 100, 100}, list));
  EXPECT_FALSE(ThrowTarget::screen({10, 10, 0, 100}, list));
}

// y = 1080 − (−300 + 250) = 1130, inside the upper screen that starts at 1080.
TEST_F(ThrowTargetTest, AWindowOnAScreenAboveThePrimaryConvertsByThePrimarysHeight) {
  screens.list.push_back(screen({0, 1080, 1920, 1200}, "above"));
  permissions.accessibilityTrusted = true;
  windows.active = window(1, {200, -300, 800, 250});
  const auto target = resolve();
  ASSERT_TRUE(target);
  EXPECT_EQ(target->rect.y, 1080 + 300 - 250);
  EXPECT_EQ(target->screen.name, "above");
}

}  // namespace
}  // namespace tolvane

// Screen lookups over settable screens, windows and permissions.

#include "TolvaneKit/Screens/Clamped.h"
#include "TolvaneKit/Screens/ScreenLookup.h"
#include "platform/permissions/SettablePermissions.h"
#include "platform/screens/SettableDesktopWindows.h"
#include "platform/screens/SettableScreens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvane::kit {
namespace {

using platform::Rect;
using platform::ScreenInfo;

// Test screens use one rect for both frames, so each lookup gives the same answer whichever frame
// it reads.
ScreenInfo screen(const std::string& name, Rect frame) { return {frame, frame, 0, std::nullopt, name}; }

class ScreenLookupTest : public testing::Test {
protected:
  void useScreens(std::vector<ScreenInfo> list) { screens.list = std::move(list); }
  // Installs a mapped active window with id 7; its frame is measured from the primary screen's
  // top-left, as the table cases expect.
  void focus(Rect frameTopLeft) {
    platform::DesktopWindow window;
    window.id = 7;
    window.frame = frameTopLeft;
    window.mapped = true;
    windows.active = window;
  }
  std::optional<std::string> focusedScreen() {
    auto found = ScreenLookup::withFocusedWindow(screens, windows, permissions);
    if (!found) return std::nullopt;
    return found->name;
  }

  platform::SettableScreens screens;
  platform::SettableDesktopWindows windows;
  platform::SettablePermissions permissions;
};

// Without screens there is no primary; with screens it is the first in the list, whatever the
// others' sizes.
TEST_F(ScreenLookupTest, PrimaryIsTheFirstScreenOrNone) {
  EXPECT_FALSE(ScreenLookup::primary(screens));
  useScreens({screen("main", {0, 0, 1440, 900}), screen("side", {1440, 0, 1920, 1080})});
  EXPECT_EQ(ScreenLookup::primary(screens)->name, "main");
}

// x counts its left edge in and its right edge out (1000 belongs to "right"); y counts 800 in and
// 0 out, so y is measured upward and the top edge at y + height belongs to the screen.
TEST_F(ScreenLookupTest, CursorScreenCountsLeftAndTopEdgesIn) {
  useScreens({screen("left", {0, 0, 1000, 800}), screen("right", {1000, 0, 1000, 800})});
  struct Case {
    platform::Point pointer;
    std::optional<std::string> expected;
  };
  const std::vector<Case> cases = {
      {{500, 400}, "left"},     {{1000, 400}, "right"}, {{999.5, 400}, "left"},
      {{500, 800}, "left"},     {{500, 0}, std::nullopt}, {{2000, 400}, std::nullopt},
      {{-1, 400}, std::nullopt},
  };
  for (const auto& c : cases) {
    screens.pointer = c.pointer;
    const auto found = ScreenLookup::withCursor(screens);
    EXPECT_EQ(found ? std::optional<std::string>(found->name) : std::nullopt, c.expected)
        << c.pointer.x << "," << c.pointer.y;
  }
}

// With one screen the answer can't depend on the window, so the active window is never read, even
// with trust granted.
TEST_F(ScreenLookupTest, OneScreenNeverAsksForTheFocusedWindow) {
  permissions.accessibilityTrusted = true;
  useScreens({screen("only", {0, 0, 1440, 900})});
  focus({100, 100, 400, 300});
  EXPECT_EQ(focusedScreen(), std::nullopt);
  EXPECT_EQ(windows.activeWindowReads, 0);
}

// Without accessibility trust, the lookup gives nothing and never reads the window.
TEST_F(ScreenLookupTest, WithoutTrustTheWindowIsNotRead) {
  useScreens({screen("main", {0, 0, 1440, 900}), screen("side", {1440, 0, 1920, 1080})});
  focus({100, 100, 400, 300});
  EXPECT_EQ(focusedScreen(), std::nullopt);
  EXPECT_EQ(windows.activeWindowReads, 0);
}

// Rule traced by the table: the screen holding the window's centre wins; if the centre falls in a
// gap, the screen with the largest overlap area wins; a tie goes to the screen listed earlier;
// zero-area or off-screen windows find none.
TEST_F(ScreenLookupTest, FocusedWindowTable) {
  permissions.accessibilityTrusted = true;
  // The primary is 900 high; the side screen, 1080 high, stands on the same
  // bottom line, so above the primary's top (y > 900) left of x = 1440 is a gap.
  const std::vector<ScreenInfo> unequal = {screen("main", {0, 0, 1440, 900}), screen("side", {1440, 0, 1920, 1080})};
  const std::vector<ScreenInfo> twins = {screen("a", {0, 0, 1000, 800}), screen("b", {1000, 0, 1000, 800})};
  const std::vector<ScreenInfo> twinsSwapped = {twins[1], twins[0]};
  struct Case {
    const char* name;
    std::vector<ScreenInfo> screens;
    std::optional<Rect> window;  // top-left from the primary's top-left
    std::optional<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"centre on the primary", unequal, Rect{100, 100, 400, 300}, "main"},
      {"centre on the side screen", unequal, Rect{1500, 300, 400, 300}, "side"},
      // Centre (1400, 910 up) lies in the gap; overlaps: main 340 × 40, side 260 × 100.
      {"centre in the gap, side overlaps most", unequal, Rect{1100, -60, 600, 100}, "side"},
      // Centre (1250, 910 up) in the gap; overlaps: main 440 × 40, side 60 × 100.
      {"centre in the gap, main overlaps most", unequal, Rect{1000, -60, 500, 100}, "main"},
      // Centre (1000, 850 up) above both; overlaps 100 × 100 each: the earlier wins.
      {"equal overlaps, earlier screen", twins, Rect{900, -200, 200, 300}, "a"},
      {"equal overlaps, earlier screen swapped", twinsSwapped, Rect{900, -200, 200, 300}, "b"},
      {"zero width", unequal, Rect{100, 100, 0, 300}, std::nullopt},
      {"zero height", unequal, Rect{100, 100, 300, 0}, std::nullopt},
      {"off every screen", unequal, Rect{-5000, -5000, 100, 100}, std::nullopt},
      {"no focused window", unequal, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    useScreens(c.screens);
    windows.active.reset();
    if (c.window) focus(*c.window);
    EXPECT_EQ(focusedScreen(), c.expected) << c.name;
  }
}

// Visibility is the share of the frame's area on a single screen, not summed: a 100-wide frame at
// x = −60 has 40 on the left screen, 0.4, which passes at 0.4, while half on each screen fails at
// 0.6.
TEST_F(ScreenLookupTest, FrameVisibilityTable) {
  useScreens({screen("left", {0, 0, 1000, 800}), screen("right", {1000, 0, 1000, 800})});
  struct Case {
    const char* name;
    Rect frame;
    double minVisible;
    bool expected;
  };
  const std::vector<Case> cases = {
      {"wholly on one screen", {100, 100, 200, 100}, 0.4, true},
      {"40 % on the left screen", {-60, 100, 100, 100}, 0.4, true},
      {"39 % on the left screen", {-61, 100, 100, 100}, 0.4, false},
      {"39 % is enough at 0.39", {-61, 100, 100, 100}, 0.39, true},
      {"half on each, 0.6 needed on one", {950, 100, 100, 100}, 0.6, false},
      {"half on each, 0.5 needed", {950, 100, 100, 100}, 0.5, true},
      {"zero width", {100, 100, 0, 100}, 0, false},
      {"zero height", {100, 100, 100, 0}, 0, false},
      {"minVisible 0, a sliver overlaps", {-99, 100, 100, 100}, 0, true},
      {"minVisible 0, touching an edge only", {-100, 100, 100, 100}, 0, false},
      {"minVisible 0, far away", {5000, 5000, 10, 10}, 0, false},
  };
  // At minVisible 0 a positive overlap is still required: touching an edge or having zero area is
  // not visible.
  for (const auto& c : cases) EXPECT_EQ(ScreenLookup::frameIsVisible(screens, c.frame, c.minVisible), c.expected) << c.name;
  EXPECT_TRUE(ScreenLookup::frameIsVisible(screens, {-60, 100, 100, 100}));  // the default is 0.4
}

// The display ID is the output number when the screen has one, and empty otherwise.
TEST_F(ScreenLookupTest, DisplayIDIsTheOutputNumberWhereThereIsOne) {
  ScreenInfo numbered = screen("HDMI-1", {0, 0, 10, 10});
  numbered.outputNumber = 66;
  EXPECT_EQ(ScreenLookup::displayID(numbered), 66u);
  EXPECT_EQ(ScreenLookup::displayID(screen("virtual", {0, 0, 10, 10})), std::nullopt);
}

// Both bounds are inclusive, and any ordered type works: "m" sorts after "f", so it is clamped to
// "f".
TEST(ClampedTest, LimitsToTheClosedRange) {
  EXPECT_EQ(clamped(5, 0, 10), 5);
  EXPECT_EQ(clamped(-3, 0, 10), 0);
  EXPECT_EQ(clamped(12, 0, 10), 10);
  EXPECT_EQ(clamped(10, 0, 10), 10);
  EXPECT_DOUBLE_EQ(clamped(0.5, 0.75, 1.0), 0.75);
  EXPECT_EQ(clamped(std::string("m"), std::string("a"), std::string("f")), "f");
}

}  // namespace
}  // namespace tolvane::kit

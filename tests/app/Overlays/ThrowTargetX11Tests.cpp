// The throw's target read from the EWMH properties a window manager would
// publish, written by the test itself on a private X server.

#include "app/Overlays/ThrowTarget.h"

#include "platform/permissions/SettablePermissions.h"
#include "platform/screens/EwmhDesktopWindows.h"
#include "platform/screens/SettableScreens.h"
#include "tests/support/XvfbServer.h"

// Before Xlib, whose macros (None, Bool) clash with the test framework.
#include <gtest/gtest.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <vector>

namespace tolvane {
namespace {

// Runs against a private Xvfb server; the fixture plays the window manager by writing EWMH
// properties over its own display connection.
class ThrowTargetX11Test : public testing::Test {
protected:
  void SetUp() override {
    // Without a server the test is skipped, leaving x_ null so TearDown closes nothing.
    if (!xvfb_.running()) GTEST_SKIP() << xvfb_.problem();
    x_ = XOpenDisplay(xvfb_.display().c_str());
    ASSERT_NE(x_, nullptr);
    screens_.list.push_back({{0, 0, 1024, 768}, {0, 0, 1024, 768}, 0, std::nullopt, "xvfb"});
  }
  void TearDown() override {
    if (x_ != nullptr) XCloseDisplay(x_);
  }

  // Creates and maps a child of the root and gives it the process id and desktop 0 that a window
  // manager would publish.
  Window makeWindow(int x, int y, unsigned width, unsigned height, long pid) {
    const Window window = XCreateSimpleWindow(x_, DefaultRootWindow(x_), x, y, width, height, 0, 0, 0);
    XMapWindow(x_, window);
    set(window, "_NET_WM_PID", {pid});
    set(window, "_NET_WM_DESKTOP", {0});
    return window;
  }

  // Xlib takes format-32 property data as an array of long, hence std::vector<long>; XSync makes
  // sure the server holds the value before the reader under test asks for it.
  void set(Window window, const char* name, std::vector<long> values, Atom type = XA_CARDINAL) {
    XChangeProperty(x_, window, XInternAtom(x_, name, False), type, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(values.data()), static_cast<int>(values.size()));
    XSync(x_, False);
  }

  // Writes the stacking list, bottom to top, and the active window onto the root window.
  void publish(Window active, std::vector<long> bottomToTop) {
    set(DefaultRootWindow(x_), "_NET_CLIENT_LIST_STACKING", std::move(bottomToTop), XA_WINDOW);
    set(DefaultRootWindow(x_), "_NET_ACTIVE_WINDOW", {static_cast<long>(active)}, XA_WINDOW);
  }

  test::XvfbServer xvfb_;
  Display* x_ = nullptr;
  platform::SettableScreens screens_;
  platform::SettablePermissions permissions_;
};

TEST_F(ThrowTargetX11Test, TheFocusedWindowsOuterFrameOrTheProcesssFrontWindow) {
  const Window palette = makeWindow(600, 500, 120, 90, 4242);
  const Window editor = makeWindow(100, 80, 640, 480, 4242);
  const Window other = makeWindow(50, 50, 900, 600, 7);
  set(editor, "_NET_FRAME_EXTENTS", {4, 4, 28, 4});
  publish(palette, {static_cast<long>(editor), static_cast<long>(other), static_cast<long>(palette)});

  platform::EwmhDesktopWindows windows(xvfb_.display());
  // Focused on the 120 × 90 palette: too small even with the grant; the
  // editor, the process's ordinary window behind the other program's, serves.
  permissions_.accessibilityTrusted = true;
  // The 4, 4, 28, 4 extents (left, right, top, bottom) grow the editor's 640 × 480 at (100, 80) to
  // 648 × 512 at (96, 52); y-up that is 768 − 564 = 204.
  auto target = ThrowTarget::resolve(screens_, windows, permissions_);
  ASSERT_TRUE(target);
  EXPECT_EQ(target->source, ThrowTarget::Source::windowList);
  EXPECT_EQ(target->rect, (platform::Rect{96, 768 - (52 + 512), 648, 512}));

  // Now the editor is focused and wide enough, so the grant's source answers with the same outer
  // frame.
  publish(editor, {static_cast<long>(other), static_cast<long>(editor)});
  target = ThrowTarget::resolve(screens_, windows, permissions_);
  ASSERT_TRUE(target);
  EXPECT_EQ(target->source, ThrowTarget::Source::accessibility);
  EXPECT_EQ(target->rect, (platform::Rect{96, 768 - (52 + 512), 648, 512}));
  EXPECT_EQ(target->screen.name, "xvfb");
}

// Nothing is published on the root, so even with the grant there is no active window to read.
TEST_F(ThrowTargetX11Test, ADesktopWithoutAWindowManagerGivesNoTarget) {
  makeWindow(100, 80, 640, 480, 4242);
  platform::EwmhDesktopWindows windows(xvfb_.display());
  permissions_.accessibilityTrusted = true;
  EXPECT_FALSE(ThrowTarget::resolve(screens_, windows, permissions_));
}

}  // namespace
}  // namespace tolvane

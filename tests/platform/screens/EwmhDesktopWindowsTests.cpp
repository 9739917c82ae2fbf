// The desktop's windows read from EWMH properties the test writes itself on a
// private X server (which has no window manager to write them).

#include "platform/screens/EwmhDesktopWindows.h"

#include "tests/support/XvfbServer.h"

// Before Xlib, whose macros (None, Bool) clash with the test framework.
#include <gtest/gtest.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <vector>

namespace platform {
namespace {

// Holds a private Xvfb and a client connection of its own, through which tests create windows and
// write the EWMH properties a window manager would; each test skips when the server did not start.
class EwmhDesktopWindowsTest : public testing::Test {
protected:
  void SetUp() override {
    if (!xvfb_.running()) GTEST_SKIP() << xvfb_.problem();
    x_ = XOpenDisplay(xvfb_.display().c_str());
    ASSERT_NE(x_, nullptr);
  }
  void TearDown() override {
    if (x_ != nullptr) XCloseDisplay(x_);
  }

  // Synchronising before returning makes the window exist on the server before another connection
  // looks for it.
  Window makeWindow(int x, int y, unsigned width, unsigned height, bool map) {
    const Window window = XCreateSimpleWindow(x_, DefaultRootWindow(x_), x, y, width, height, 0, 0, 0);
    if (map) XMapWindow(x_, window);
    XSync(x_, False);
    return window;
  }

  // Format 32 data is passed to Xlib as an array of long, which is why the values are longs.
  void setCardinals(Window window, const char* name, std::vector<long> values, Atom type = XA_CARDINAL) {
    XChangeProperty(x_, window, XInternAtom(x_, name, False), type, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(values.data()), static_cast<int>(values.size()));
    XSync(x_, False);
  }

  Atom atom(const char* name) { return XInternAtom(x_, name, False); }

  tolvane::test::XvfbServer xvfb_;
  Display* x_ = nullptr;
};

// Only a window exists; with neither _NET_ACTIVE_WINDOW nor _NET_CLIENT_LIST_STACKING on the root,
// both answers are empty.
TEST_F(EwmhDesktopWindowsTest, AnswersNoneWithoutTheRootProperties) {
  makeWindow(10, 10, 100, 100, true);
  EwmhDesktopWindows windows(xvfb_.display());
  EXPECT_EQ(windows.activeWindow(), std::nullopt);
  EXPECT_TRUE(windows.windowsFrontToBack().empty());
}

TEST_F(EwmhDesktopWindowsTest, AnswersNoneWithoutADisplay) {
  // Given a display it cannot reach, the object answers empty rather than failing.
  EwmhDesktopWindows windows(":4094");
  EXPECT_EQ(windows.activeWindow(), std::nullopt);
  EXPECT_TRUE(windows.windowsFrontToBack().empty());
}

TEST_F(EwmhDesktopWindowsTest, ReadsTheActiveWindowWithItsOuterFrame) {
  const Window editor = makeWindow(100, 80, 640, 480, true);
  // Extents run left, right, top, bottom, so the frame is 100 − 4 = 96, 80 − 28 = 52, 640 + 4 + 4
  // = 648 wide and 480 + 28 + 4 = 512 high.
  setCardinals(editor, "_NET_FRAME_EXTENTS", {4, 4, 28, 4});
  setCardinals(editor, "_NET_WM_PID", {4242});
  setCardinals(editor, "_NET_WM_DESKTOP", {1});
  setCardinals(editor, "_NET_WM_WINDOW_TYPE", {static_cast<long>(atom("_NET_WM_WINDOW_TYPE_DIALOG"))}, XA_ATOM);
  setCardinals(DefaultRootWindow(x_), "_NET_ACTIVE_WINDOW", {static_cast<long>(editor)}, XA_WINDOW);

  EwmhDesktopWindows windows(xvfb_.display());
  const auto active = windows.activeWindow();
  ASSERT_TRUE(active);
  EXPECT_EQ(active->id, editor);
  EXPECT_EQ(active->frame, (Rect{96, 52, 648, 512}));
  EXPECT_EQ(active->pid, 4242);
  EXPECT_EQ(active->type, "dialog");
  EXPECT_TRUE(active->mapped);
  EXPECT_EQ(active->desktop, 1u);

  // Relative to a primary screen that does not start at the root's origin.
  EwmhDesktopWindows shifted(xvfb_.display(), [] { return Point{50, 20}; });
  EXPECT_EQ(shifted.activeWindow()->frame, (Rect{46, 32, 648, 512}));

  // No active window (None), and an active window that no longer exists.
  setCardinals(DefaultRootWindow(x_), "_NET_ACTIVE_WINDOW", {0}, XA_WINDOW);
  EXPECT_EQ(windows.activeWindow(), std::nullopt);
  setCardinals(DefaultRootWindow(x_), "_NET_ACTIVE_WINDOW", {static_cast<long>(editor)}, XA_WINDOW);
  XDestroyWindow(x_, editor);
  XSync(x_, False);
  // The root still names the destroyed window, and the answer is empty rather than a stale window.
  EXPECT_EQ(windows.activeWindow(), std::nullopt);
}

TEST_F(EwmhDesktopWindowsTest, StackingListComesFrontToBack) {
  const Window back = makeWindow(0, 0, 300, 200, true);
  const Window hidden = makeWindow(10, 10, 50, 50, false);
  const Window front = makeWindow(20, 30, 200, 100, true);
  // In EWMH, 0xFFFFFFFF means the window is on all desktops; it must come back unchanged.
  setCardinals(front, "_NET_WM_DESKTOP", {static_cast<long>(0xFFFFFFFFl)});
  setCardinals(hidden, "_NET_WM_WINDOW_TYPE", {static_cast<long>(atom("_NET_WM_WINDOW_TYPE_DOCK"))}, XA_ATOM);
  // Bottom to top, as window managers publish it.
  setCardinals(DefaultRootWindow(x_), "_NET_CLIENT_LIST_STACKING",
               {static_cast<long>(back), static_cast<long>(hidden), static_cast<long>(front)}, XA_WINDOW);

  EwmhDesktopWindows windows(xvfb_.display());
  const auto list = windows.windowsFrontToBack();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].id, front);
  EXPECT_EQ(list[0].frame, (Rect{20, 30, 200, 100}));
  EXPECT_EQ(list[0].desktop, 0xFFFFFFFFu);
  // A window without _NET_WM_WINDOW_TYPE reads as "normal", and one without _NET_WM_PID has no
  // pid.
  EXPECT_EQ(list[0].type, "normal");
  EXPECT_EQ(list[0].pid, std::nullopt);
  // Unmapped windows stay in the list, marked as not mapped.
  EXPECT_EQ(list[1].id, hidden);
  EXPECT_FALSE(list[1].mapped);
  EXPECT_EQ(list[1].type, "dock");
  EXPECT_EQ(list[2].id, back);
  EXPECT_TRUE(list[2].mapped);

  // A window that vanished is left out.
  XDestroyWindow(x_, hidden);
  XSync(x_, False);
  // hidden is still in the stacking property but is left out once destroyed.
  EXPECT_EQ(windows.windowsFrontToBack().size(), 2u);
}

}  // namespace
}  // namespace platform

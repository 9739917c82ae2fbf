// The overlay panel on a private X server: its window carries the states
// that keep it above everything on every desktop and out of task bars, the
// keyboard focus stays with the test's own window, and a click at the
// panel's centre reaches the window beneath it.

#include "platform/overlay/QtOverlayPanel.h"

#include "tests/support/TimeLimit.h"
#include "tests/support/XvfbWithQt.h"

#include <QApplication>
// Before Xlib, whose macros (None, Bool) clash with the test framework.
#include <gtest/gtest.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace platform {
namespace {

using namespace std::chrono_literals;

// One X server with Qt is shared by the whole suite, created before the first test and deleted
// after the last. Each test opens its own Xlib connection and maps a focused window, and the
// connection is closed in TearDown.
class QtOverlayPanelX11Test : public testing::Test {
protected:
  static void SetUpTestSuite() { xvfb_ = new tolvane::test::XvfbWithQt("QtOverlayPanelX11Tests"); }
  static void TearDownTestSuite() {
    delete xvfb_;
    xvfb_ = nullptr;
  }

  void SetUp() override {
    // If the server could not start, each test is skipped with the server's reported problem
    // rather than failed.
    if (!xvfb_->running()) GTEST_SKIP() << xvfb_->problem();
    x_ = XOpenDisplay(xvfb_->display().c_str());
    ASSERT_NE(x_, nullptr);
    // The test's own window, 400 × 300 at the top left, holding the focus.
    beneath_ = XCreateSimpleWindow(x_, DefaultRootWindow(x_), 0, 0, 400, 300, 0, 0, 0);
    // ButtonPressMask lets the click test read presses delivered to this window.
    XSelectInput(x_, beneath_, ButtonPressMask | StructureNotifyMask);
    XMapWindow(x_, beneath_);
    XSync(x_, False);
    // Xlib refuses to focus a window that is not yet viewable, so the mapping is awaited first.
    ASSERT_TRUE(runUntil([&] { return viewable(beneath_); }));
    XSetInputFocus(x_, beneath_, RevertToParent, CurrentTime);
    XSync(x_, False);
  }

  void TearDown() override {
    if (x_ != nullptr) XCloseDisplay(x_);
  }

  // Pumps Qt events in 10 ms slices until done holds or the scaled 10 s limit passes. The final
  // result is re-evaluated, so a condition met at the deadline still counts.
  static bool runUntil(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + tolvane::test::timeLimit(10s);
    while (!done() && std::chrono::steady_clock::now() < limit) QApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
  }

  bool viewable(Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(x_, window, &attributes) != 0 && attributes.map_state == IsViewable;
  }

  // Reads up to 4096 items of the property. Only format-32 data is returned; a missing property,
  // another format or a failed read gives an empty vector, and any returned buffer is freed.
  std::vector<unsigned long> property(Window window, const char* name, Atom type) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(x_, window, XInternAtom(x_, name, False), 0, 4096, False, type, &actual, &format, &count,
                           &remaining, &data) == Success &&
        data != nullptr && format == 32) {
      auto* items = reinterpret_cast<unsigned long*>(data);
      values.assign(items, items + count);
    }
    if (data != nullptr) XFree(data);
    return values;
  }

  bool hasState(Window window, const char* state) {
    const auto states = property(window, "_NET_WM_STATE", XA_ATOM);
    return std::find(states.begin(), states.end(), XInternAtom(x_, state, False)) != states.end();
  }

  // The panel over the middle of the test's window: y-up frame on a 768-high screen.
  void showPanel(QtOverlayPanel& panel) {
    // In X's y-down coordinates the top edge is 768 − 468 − 100 = 200, over the test window's
    // middle.
    panel.setFrame({100, 768 - 200 - 100, 200, 100});
    panel.orderFront();
    ASSERT_TRUE(runUntil([&] { return viewable(panel.nativeWindow()); }));
  }

  static inline tolvane::test::XvfbWithQt* xvfb_ = nullptr;
  Display* x_ = nullptr;
  Window beneath_ = 0;
};

TEST_F(QtOverlayPanelX11Test, ShownPanelCarriesItsStatesEveryTime) {
  QtOverlayPanel panel;
  // The panel is shown twice so that the states must be set again on every showing, not only at
  // creation.
  for (int showing = 0; showing < 2; ++showing) {
    showPanel(panel);
    const Window window = panel.nativeWindow();
    for (const char* state : {"_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER",
                              "_NET_WM_STATE_ABOVE"}) {
      EXPECT_TRUE(hasState(window, state)) << state << " showing " << showing;
    }
    // Xlib hands 32-bit items as sign-extended longs.
    const auto desktop = property(window, "_NET_WM_DESKTOP", XA_CARDINAL);
    ASSERT_EQ(desktop.size(), 1u);
    // All ones in the low 32 bits is the EWMH value for every desktop.
    EXPECT_EQ(desktop[0] & 0xFFFFFFFFul, 0xFFFFFFFFul);
    XWMHints* hints = XGetWMHints(x_, window);
    ASSERT_NE(hints, nullptr);
    EXPECT_TRUE(hints->flags & InputHint);
    EXPECT_FALSE(hints->input) << "the panel must not ask for the keyboard";
    XFree(hints);
    // Where the y-up frame puts it on the X screen.
    int rootX = 0, rootY = 0;
    Window child = 0;
    // Gives the panel's origin in root coordinates, checked below against x 100 and y 200.
    XTranslateCoordinates(x_, window, DefaultRootWindow(x_), 0, 0, &rootX, &rootY, &child);
    XWindowAttributes attributes;
    XGetWindowAttributes(x_, window, &attributes);
    EXPECT_EQ(rootX, 100);
    EXPECT_EQ(rootY, 200);
    EXPECT_EQ(attributes.width, 200);
    EXPECT_EQ(attributes.height, 100);
    panel.orderOut();
    ASSERT_TRUE(runUntil([&] { return !viewable(window); }));
    // A window manager drops the states of a hidden window.
    XDeleteProperty(x_, window, XInternAtom(x_, "_NET_WM_STATE", False));
    XSync(x_, False);
  }
}

TEST_F(QtOverlayPanelX11Test, FocusStaysAndAClickReachesTheWindowBeneath) {
  QtOverlayPanel panel;
  showPanel(panel);
  // Lets any focus change caused by showing the panel arrive before the focus is read.
  QApplication::processEvents();
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(x_, &focus, &revert);
  EXPECT_EQ(focus, beneath_);

  // The panel covers x 100–300 and y 200–300, so (200, 250) is its centre. The test window sits at
  // the root origin, so the press must arrive at those same window coordinates.
  XTestFakeMotionEvent(x_, -1, 200, 250, CurrentTime);
  XTestFakeButtonEvent(x_, 1, True, CurrentTime);
  XTestFakeButtonEvent(x_, 1, False, CurrentTime);
  XSync(x_, False);
  XEvent event;
  bool pressed = false;
  // The wait's result is not checked here; pressed carries it into the assertion below.
  runUntil([&] {
    while (XCheckWindowEvent(x_, beneath_, ButtonPressMask, &event)) {
      pressed = pressed || (event.xbutton.x == 200 && event.xbutton.y == 250);
    }
    return pressed;
  });
  EXPECT_TRUE(pressed) << "the click did not pass through the panel";
  XGetInputFocus(x_, &focus, &revert);
  EXPECT_EQ(focus, beneath_);
}

TEST_F(QtOverlayPanelX11Test, BlurHintCoversTheRoundedRectangleAndCanBeWithdrawn) {
  QtOverlayPanel panel;
  showPanel(panel);
  panel.setBackdropBlur(12);
  // The region is a list of x, y, width, height quadruples in the panel's coordinates.
  const auto rects = property(panel.nativeWindow(), "_KDE_NET_WM_BLUR_BEHIND_REGION", XA_CARDINAL);
  ASSERT_FALSE(rects.empty());
  ASSERT_EQ(rects.size() % 4, 0u);
  long area = 0;
  bool coversCentre = false;
  bool coversCorner = false;
  for (std::size_t i = 0; i < rects.size(); i += 4) {
    const long x = static_cast<long>(rects[i]), y = static_cast<long>(rects[i + 1]);
    const long w = static_cast<long>(rects[i + 2]), h = static_cast<long>(rects[i + 3]);
    area += w * h;
    // (100, 50) is the centre of the 200 × 100 panel, and (0, 0) is its corner pixel.
    coversCentre = coversCentre || (x <= 100 && 100 < x + w && y <= 50 && 50 < y + h);
    coversCorner = coversCorner || (x <= 0 && 0 < x + w && y <= 0 && 0 < y + h);
  }
  EXPECT_TRUE(coversCentre);
  EXPECT_FALSE(coversCorner) << "the rounded corner lies outside the glass";
  // The area must lie strictly between 20000 − 4 × 144 = 19424 and the full 20000, so corners are
  // cut but not by more than four 12 × 12 squares.
  EXPECT_GT(area, 200 * 100 - 4 * 12 * 12);
  EXPECT_LT(area, 200 * 100);
  panel.setBackdropBlur(std::nullopt);
  // Passing nullopt removes the property instead of leaving an empty region.
  EXPECT_TRUE(property(panel.nativeWindow(), "_KDE_NET_WM_BLUR_BEHIND_REGION", XA_CARDINAL).empty());
}

TEST_F(QtOverlayPanelX11Test, AlphaIsTheWindowOpacity) {
  QtOverlayPanel panel;
  // Alpha is read back from the window opacity, hence the 0.01 tolerance; 3 is clamped to 1.
  panel.setAlpha(0.5);
  EXPECT_NEAR(panel.alpha(), 0.5, 0.01);
  panel.setAlpha(3);
  EXPECT_EQ(panel.alpha(), 1);
}

}  // namespace
}  // namespace platform

// Qt's screens on a private X server: the 1024 × 768 screen in y-up points,
// its output number the RandR output of the same name, the pointer flipped.

#include "platform/screens/QtScreens.h"

#include "tests/support/XvfbServer.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
// Before Xlib, whose macros (None, Bool) clash with the test framework.
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>

#include <chrono>

namespace platform {
namespace {

using namespace std::chrono_literals;

TEST(QtScreensX11Test, ScreenFramesOutputAndPointer) {
  tolvane::test::XvfbServer xvfb;
  if (!xvfb.running()) GTEST_SKIP() << xvfb.problem();
  setenv("DISPLAY", xvfb.display().c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  int argc = 1;
  char name[] = "QtScreensX11Tests";
  char* argv[] = {name, nullptr};
  QGuiApplication app(argc, argv);

  QtScreens screens;
  const auto list = screens.screens();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].frame, (Rect{0, 0, 1024, 768}));
  EXPECT_EQ(list[0].visibleFrame, (Rect{0, 0, 1024, 768}));

  Display* x = XOpenDisplay(xvfb.display().c_str());
  ASSERT_NE(x, nullptr);
  std::optional<std::uint32_t> expected;
  if (XRRScreenResources* resources = XRRGetScreenResourcesCurrent(x, DefaultRootWindow(x))) {
    for (int i = 0; i < resources->noutput; ++i) {
      XRROutputInfo* info = XRRGetOutputInfo(x, resources, resources->outputs[i]);
      if (info != nullptr && std::string(info->name, info->nameLen) == list[0].name) {
        expected = static_cast<std::uint32_t>(resources->outputs[i]);
      }
      if (info != nullptr) XRRFreeOutputInfo(info);
    }
    XRRFreeScreenResources(resources);
  }
  ASSERT_TRUE(expected) << "no RandR output named " << list[0].name;
  EXPECT_EQ(list[0].outputNumber, expected);

  // The pointer 100 right of and 60 below the top-left corner.
  XTestFakeMotionEvent(x, -1, 100, 60, CurrentTime);
  XSync(x, False);
  EXPECT_EQ(screens.pointerLocation(), (Point{100, 768 - 60}));
  XCloseDisplay(x);
}

}  // namespace
}  // namespace platform

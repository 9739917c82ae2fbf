// Desktop switches on a private X server reach the subscribers; a scripted
// double delivers each event to its own subscribers only.

#include "platform/desktop/QtDesktopEvents.h"

#include "tests/support/TimeLimit.h"
#include "tests/support/XvfbServer.h"

#include <QGuiApplication>
// Before Xlib, whose macros (None, Bool) clash with the test framework.
#include <gtest/gtest.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>

namespace platform {
namespace {

using namespace std::chrono_literals;

TEST(QtDesktopEventsX11Test, SwitchingTheCurrentDesktopIsReported) {
  tolvane::test::XvfbServer xvfb;
  if (!xvfb.running()) GTEST_SKIP() << xvfb.problem();
  // Qt must use the xcb platform on the private server, so both variables are set before the
  // application is built.
  setenv("DISPLAY", xvfb.display().c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  int argc = 1;
  char name[] = "QtDesktopEventsX11Tests";
  char* argv[] = {name, nullptr};
  QGuiApplication app(argc, argv);

  // Built after the application exists, and watching the same display.
  QtDesktopEvents events(xvfb.display());
  int switches = 0;
  auto subscription = events.onDesktopSwitch([&] { ++switches; });
  Display* x = XOpenDisplay(xvfb.display().c_str());
  ASSERT_NE(x, nullptr);
  // A long, because Xlib takes 32-bit format property items as longs.
  long desktop = 2;
  XChangeProperty(x, DefaultRootWindow(x), XInternAtom(x, "_NET_CURRENT_DESKTOP", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(&desktop), 1);
  // Another root property changing is no switch.
  XChangeProperty(x, DefaultRootWindow(x), XInternAtom(x, "_NET_ACTIVE_WINDOW", False), XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&desktop), 1);
  XSync(x, False);
  // Events arrive through Qt's event loop, so the test pumps it until the first switch or the time
  // limit.
  const auto limit = std::chrono::steady_clock::now() + tolvane::test::timeLimit(10s);
  while (switches == 0 && std::chrono::steady_clock::now() < limit) QGuiApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(switches, 1);
  subscription.cancel();
  // After cancel, the same change again must not reach the handler; twenty rounds of processing
  // give it the chance.
  XChangeProperty(x, DefaultRootWindow(x), XInternAtom(x, "_NET_CURRENT_DESKTOP", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(&desktop), 1);
  XSync(x, False);
  for (int i = 0; i < 20; ++i) QGuiApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(switches, 1);
  XCloseDisplay(x);
}

TEST(ScriptedDesktopEventsTest, EachEventReachesItsOwnSubscribers) {
  ScriptedDesktopEvents events;
  int switches = 0, wakes = 0, screens = 0;
  auto a = events.onDesktopSwitch([&] { ++switches; });
  auto b = events.onWake([&] { ++wakes; });
  auto c = events.onScreensChange([&] { ++screens; });
  // The scripted double fires only the handlers of the event asked for; nothing switched the
  // desktop.
  events.wake();
  events.changeScreens();
  events.changeScreens();
  EXPECT_EQ(switches, 0);
  EXPECT_EQ(wakes, 1);
  EXPECT_EQ(screens, 2);
}

}  // namespace
}  // namespace platform

// What the desktop appearance reads from a private X server: no compositor,
// a compositor that only blends, and one that announces its blur.

#include "platform/appearance/DesktopAppearance.h"

#include "tests/support/QtOffscreen.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/XvfbServer.h"

// Before Xlib, whose macros (None, Bool) clash with the test framework.
#include <gtest/gtest.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace platform {
namespace {

TEST(DesktopAppearanceX11Test, BackdropFollowsTheCompositor) {
  tolvane::test::XvfbServer xvfb;
  if (!xvfb.running()) GTEST_SKIP() << xvfb.problem();
  Display* x = XOpenDisplay(xvfb.display().c_str());
  ASSERT_NE(x, nullptr);
  DesktopAppearance appearance(xvfb.display());
  EXPECT_EQ(appearance.backdrop(), Backdrop::opaque);

  // The test plays the compositor: it owns the compositing-manager selection.
  const Window manager = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(x, XInternAtom(x, "_NET_WM_CM_S0", False), manager, CurrentTime);
  XSync(x, False);
  EXPECT_EQ(appearance.backdrop(), Backdrop::translucent);

  long nothing = 0;
  XChangeProperty(x, DefaultRootWindow(x), XInternAtom(x, "_KDE_NET_WM_BLUR_BEHIND_REGION", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(&nothing), 0);
  XSync(x, False);
  EXPECT_EQ(appearance.backdrop(), Backdrop::blur);

  // The compositor goes away: read afresh, the glass turns opaque.
  XDestroyWindow(x, manager);
  XSync(x, False);
  EXPECT_EQ(appearance.backdrop(), Backdrop::opaque);
  XCloseDisplay(x);
}

TEST(DesktopAppearanceX11Test, LabelColourMatchesTheAppearance) {
  tolvane::test::ensureOffscreenApplication();
  DesktopAppearance appearance(":4094");
  // No desktop portal in the test environment: the palette decides.
  EXPECT_EQ(appearance.labelColor(), labelColor(appearance.isDark()));
  EXPECT_EQ(labelColor(true), Color::white(0.85));
  EXPECT_EQ(labelColor(false), Color::black(0.85));
  EXPECT_EQ(appearance.backdrop(), Backdrop::translucent);  // no X display at all
}

// An animation asks at every frame; each answer from the desktop is a child
// process, so the answer is kept for a second. A stand-in `gsettings` on the
// PATH counts how often it is started.
TEST(DesktopAppearanceX11Test, ReduceMotionAsksTheDesktopOnceForAFrameBurst) {
  tolvane::test::PrivateHome home;
  const auto bin = home.root() / "bin";
  std::filesystem::create_directories(bin);
  const auto calls = home.root() / "calls";
  {
    std::ofstream script(bin / "gsettings");
    script << "#!/bin/sh\necho started >> '" << calls.string() << "'\necho false\n";
  }
  std::filesystem::permissions(bin / "gsettings", std::filesystem::perms::owner_all);
  const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  setenv("PATH", (bin.string() + ":" + path).c_str(), 1);

  DesktopAppearance appearance(":4094");
  for (int frame = 0; frame < 30; ++frame) EXPECT_TRUE(appearance.reduceMotion());
  setenv("PATH", path.c_str(), 1);

  std::ifstream log(calls);
  const std::string started((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_EQ(started, "started\n");
}

}  // namespace
}  // namespace platform

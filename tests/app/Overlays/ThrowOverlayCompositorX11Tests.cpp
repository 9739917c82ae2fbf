// The throw on a compositing desktop: a private X server with a compositing
// manager, a red window as the target, and the real stage panel. The stage
// is mapped with a 32-bit visual, and on the screen the compositor makes,
// read back from the root window, the red window shows through wherever the
// throw draws nothing while the projectile shows over the landing point.
// Without the compositor the throw stays out of the way.

#include "app/Overlays/ThrowOverlay.h"

#include "platform/appearance/DesktopAppearance.h"
#include "platform/overlay/QtOverlayPanel.h"
#include "tests/app/Overlays/OverlayTestDesktop.h"
#include "tests/support/TimeLimit.h"
#include "tests/support/XvfbWithQt.h"

#include <QApplication>
#include <gtest/gtest.h>
// Xlib last: its macros (None, Bool, Status) clash with Qt and the test framework.
#include "tests/support/XCompositingManager.h"
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tolvane {
namespace {

using namespace std::chrono_literals;

// The desktop's own answer on whether windows are composited; the rest fixed.
class CompositedAppearance final : public platform::Appearance {
public:
  explicit CompositedAppearance(const std::string& display) : desktop_(display) {}
  bool isDark() override { return false; }
  platform::Color labelColor() override { return platform::labelColor(false); }
  bool reduceMotion() override { return false; }
  platform::Backdrop backdrop() override { return desktop_.backdrop(); }

private:
  platform::DesktopAppearance desktop_;
};

class ThrowOverlayCompositorX11Test : public testing::Test, protected test::OverlayTestDesktop {
protected:
  static constexpr int screenWidth = 1024, screenHeight = 768;
  static constexpr unsigned long red = 0xFF0000;

  static void SetUpTestSuite() { xvfb_ = new test::XvfbWithQt("ThrowOverlayCompositorX11Tests"); }
  static void TearDownTestSuite() {
    delete xvfb_;
    xvfb_ = nullptr;
  }

  void SetUp() override {
    if (!xvfb_->running()) GTEST_SKIP() << xvfb_->problem();
    x_ = XOpenDisplay(xvfb_->display().c_str());
    ASSERT_NE(x_, nullptr);
    // The target: a red window over the whole screen, the active one.
    target_ = XCreateSimpleWindow(x_, DefaultRootWindow(x_), 0, 0, screenWidth, screenHeight, 0, 0, red);
    XMapWindow(x_, target_);
    XSync(x_, False);
    screens.list.push_back({{0, 0, screenWidth, screenHeight}, {0, 0, screenWidth, screenHeight}, 0, std::nullopt, "xvfb"});
    permissions.accessibilityTrusted = true;
    platform::DesktopWindow window;
    window.id = target_;
    window.frame = {100, 100, 600, 400};  // top left
    window.pid = 42;
    window.mapped = true;
    windows.active = window;
    windows.stacking = {window};
    appearance_ = std::make_unique<CompositedAppearance>(xvfb_->display());
  }

  void TearDown() override {
    overlay_.reset();
    if (x_ != nullptr) XCloseDisplay(x_);
  }

  ThrowOverlay& controller() {
    if (!overlay_) {
      OverlayServices real{loop,
                           [this] {
                             auto panel = std::make_unique<platform::QtOverlayPanel>();
                             stage_ = panel.get();
                             return panel;
                           },
                           screens, windows, permissions, *appearance_, events, text};
      overlay_ = std::make_unique<ThrowOverlay>(settings, real);
    }
    return *overlay_;
  }

  // True as soon as `done` holds once: the screen may change between two
  // looks (the compositor repaints), so the look that succeeded is the answer.
  static bool runUntil(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + test::timeLimit(10s);
    for (;;) {
      if (done()) return true;
      if (std::chrono::steady_clock::now() >= limit) return false;
      QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
  }

  // The screen as the compositor made it.
  unsigned long screenPixel(int x, int y) {
    XImage* image = XGetImage(x_, DefaultRootWindow(x_), x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return 0;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
  }

  // Whether any pixel within `reach` of (x, y) is not the target's red.
  bool drawnNear(int x, int y, int reach) {
    XImage* image = XGetImage(x_, DefaultRootWindow(x_), x - reach, y - reach, 2 * reach + 1, 2 * reach + 1, AllPlanes,
                              ZPixmap);
    if (image == nullptr) return false;
    bool drawn = false;
    for (int dy = 0; dy <= 2 * reach && !drawn; ++dy)
      for (int dx = 0; dx <= 2 * reach && !drawn; ++dx) drawn = (XGetPixel(image, dx, dy) & 0xFFFFFF) != red;
    XDestroyImage(image);
    return drawn;
  }

  static inline test::XvfbWithQt* xvfb_ = nullptr;
  Display* x_ = nullptr;
  Window target_ = 0;
  std::unique_ptr<CompositedAppearance> appearance_;
  platform::QtOverlayPanel* stage_ = nullptr;
  std::unique_ptr<ThrowOverlay> overlay_;
};

TEST_F(ThrowOverlayCompositorX11Test, TheStageIsSeeThroughAndTheProjectileShowsOverTheTarget) {
  // No compositor yet: a screen-sized stage would black the screen out.
  EXPECT_FALSE(controller().launch());
  EXPECT_EQ(stage_, nullptr);

  test::XCompositingManager compositor(xvfb_->display());
  if (!compositor.running()) GTEST_SKIP() << compositor.problem();
  ASSERT_TRUE(runUntil([&] { return screenPixel(50, 50) == red; })) << "the compositor never showed the target";

  ASSERT_TRUE(controller().launch());
  ASSERT_NE(stage_, nullptr);
  // Half a second after the launch the projectile hovers over the landing
  // point: the target's centre lifted by 8 % of its height, (400, 268).
  advance(0.5);
  const Window stage = stage_->nativeWindow();
  ASSERT_TRUE(runUntil([&] {
    XWindowAttributes attributes;
    return XGetWindowAttributes(x_, stage, &attributes) != 0 && attributes.map_state == IsViewable;
  }));

  XWindowAttributes attributes;
  ASSERT_NE(XGetWindowAttributes(x_, stage, &attributes), 0);
  EXPECT_EQ(attributes.width, screenWidth);
  EXPECT_EQ(attributes.height, screenHeight);
  EXPECT_EQ(attributes.depth, 32) << "a stage without alpha cannot be see-through";
  XVisualInfo wanted;
  wanted.visualid = XVisualIDFromVisual(attributes.visual);
  int count = 0;
  XVisualInfo* visual = XGetVisualInfo(x_, VisualIDMask, &wanted, &count);
  ASSERT_NE(visual, nullptr);
  EXPECT_EQ(visual->c_class, TrueColor);
  // Alpha is what the colour masks leave of 32 bits.
  EXPECT_EQ(visual->red_mask | visual->green_mask | visual->blue_mask, 0xFFFFFFul);
  XFree(visual);

  EXPECT_TRUE(runUntil([&] { return drawnNear(400, 268, 12); })) << "the projectile never showed over the landing point";
  // Everywhere the throw draws nothing, the target shows through the stage.
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{50, 50}, {1000, 20}, {20, 740}, {900, 600}, {400, 150}}) {
    EXPECT_EQ(screenPixel(x, y), red) << x << "," << y;
  }

  // The landing, then the stage is taken down and the screen is the target's again.
  controller().armImpact();
  controller().impact();
  advance(ThrowFlight::burst + 0.05);
  EXPECT_TRUE(runUntil([&] { return !drawnNear(400, 268, 40); })) << "the stage stayed on screen";
}

}  // namespace
}  // namespace tolvane

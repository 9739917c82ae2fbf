// The warm-up card on Qt's offscreen platform: its size and glass, what it
// shows of the coordinator, and its fades on the loop's clock, the fade-out
// outliving the controller.

#include "app/Windows/GlassLaunchWindowController.h"

#include "app/Windows/LaunchWindowView.h"
#include "platform/appearance/SettableAppearance.h"
#include "tests/app/Core/AppStateFixture.h"
#include "tests/app/Windows/WindowPixels.h"
#include "tests/support/QtOffscreen.h"

#include <QApplication>
#include <QLabel>

namespace tolvane::test {
namespace {

// Tests the launch card against the AppStateTest coordinator on Qt's offscreen platform, with a
// settable appearance.
class GlassLaunchWindowTest : public AppStateTest {
protected:
  // One offscreen QApplication must exist before any widget of the suite is made.
  static void SetUpTestSuite() { ensureOffscreenApplication(); }
  // Each test starts with a translucent backdrop, the case that has glass and fades.
  GlassLaunchWindowTest() { appearance.backdropKind = platform::Backdrop::translucent; }

  static std::string text(QWidget& card, const char* name) {
    // Pending events are processed first so the label shows what the coordinator last published.
    QApplication::processEvents();
    return card.findChild<QLabel*>(name)->text().toStdString();
  }

  platform::SettableAppearance appearance;
};

TEST_F(GlassLaunchWindowTest, ABorderlessGlassCardShowingTheSetupFields) {
  start();
  auto controller = std::make_unique<GlassLaunchWindowController>(loop, appearance);
  controller->show(*app);
  std::shared_ptr<QWidget> card = controller->window();
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->size(), QSize(460, 176));
  EXPECT_TRUE(card->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(text(*card, "title"), *app->setupTitle);
  EXPECT_EQ(text(*card, "status"), *app->setupFootnote);

  // 0.427 shows as 42%: truncated, not rounded to 43.
  app->downloadProgress = 0.427;
  EXPECT_EQ(text(*card, "status"), "42% downloaded");
  app->setupDetail = std::string(300, 'x') + "END";
  const std::string detail = text(*card, "detail");
  // The 303-character detail is cut in the middle, so both an ellipsis and the tail "END" remain.
  EXPECT_NE(detail.find("…"), std::string::npos) << "cut in the middle";
  EXPECT_NE(detail.find("END"), std::string::npos);

  // One second lets the fade-in finish before the pixels are grabbed.
  loop.advance(1s);
  const QImage image = card->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(image.size(), QSize(460, 176));
  EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "rounded corners";
  EXPECT_GT(image.pixelColor(230, 170).alpha(), 100) << "the glass";
  QWidget* bar = card->findChild<QWidget*>("bar");
  const QRect area = areaInWindow(*bar);
  // Bright pixels are counted along one row through the bar's middle; their share of the bar's
  // width should match the 0.427 progress.
  const int filled = countPixels(image, {area.left(), area.center().y(), area.width(), 1},
                                 [](QColor c) { return c.value() > 150; });
  EXPECT_NEAR(static_cast<double>(filled) / area.width(), 0.427, 0.03);
}

TEST_F(GlassLaunchWindowTest, FadesRunOnTheLoopsClockAndTheFadeOutOutlivesTheController) {
  start();
  auto controller = std::make_unique<GlassLaunchWindowController>(loop, appearance);
  controller->show(*app);
  std::weak_ptr<QWidget> card = controller->window();
  EXPECT_TRUE(card.lock()->isVisible());
  // The card is shown at opacity 0 and reaches 1 over about 200 ms of loop time.
  EXPECT_DOUBLE_EQ(card.lock()->windowOpacity(), 0.0);
  loop.advance(100ms);
  EXPECT_NEAR(card.lock()->windowOpacity(), 0.5, 0.1);
  loop.advance(100ms);
  EXPECT_NEAR(card.lock()->windowOpacity(), 1.0, 0.01);

  // dismiss lets go of the card at once, yet the weak_ptr shows that something else keeps it alive
  // for the fade-out after the controller is gone.
  controller->dismiss();
  EXPECT_EQ(controller->window(), nullptr);
  controller->dismiss();  // a second dismissal does nothing
  controller.reset();     // the coordinator drops the controller at once
  loop.advance(200ms);
  ASSERT_FALSE(card.expired()) << "the card still fades";
  EXPECT_TRUE(card.lock()->isVisible());
  // 200 ms into a 0.35 s fade-out, the opacity is about 1 - 0.2/0.35 ≈ 0.43.
  EXPECT_NEAR(card.lock()->windowOpacity(), 1 - 0.2 / 0.35, 0.1);
  loop.advance(150ms);
  EXPECT_TRUE(card.expired()) << "gone 0.35 s after the dismissal";
}

TEST_F(GlassLaunchWindowTest, WithoutACompositorOrWithLessMotionThereIsNoFade) {
  start();
  // The opaque pass has no compositor, and the other has a blurred backdrop but asks for less
  // motion. In both, the card appears at full opacity and is destroyed once the loop goes idle.
  for (const bool opaque : {true, false}) {
    appearance.backdropKind = opaque ? platform::Backdrop::opaque : platform::Backdrop::blur;
    appearance.motionReduced = !opaque;
    GlassLaunchWindowController controller(loop, appearance);
    controller.show(*app);
    std::weak_ptr<QWidget> card = controller.window();
    EXPECT_NEAR(card.lock()->windowOpacity(), 1.0, 0.01);
    controller.dismiss();
    loop.runUntilIdle();
    EXPECT_TRUE(card.expired());
  }
}

}  // namespace
}  // namespace tolvane::test

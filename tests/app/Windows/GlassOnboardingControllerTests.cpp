// The permissions window on Qt's offscreen platform: one window reused, rows
// and footer following the permission flags, "Done" and Return closing it.

#include "app/Windows/GlassOnboardingController.h"

#include "app/Windows/OnboardingView.h"
#include "app/Windows/TolvaneTheme.h"
#include "tests/app/Core/AppStateFixture.h"
#include "tests/app/Windows/WindowPixels.h"
#include "tests/support/QtOffscreen.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace tolvane::test {
namespace {

// Tests the onboarding window against the AppStateTest coordinator's permissions and settings on
// Qt's offscreen platform.
class GlassOnboardingTest : public AppStateTest {
protected:
  static void SetUpTestSuite() { ensureOffscreenApplication(); }

  // Lists the titles of visible buttons only, after processing events, since the count drops as
  // rows are granted.
  static std::vector<std::string> buttons(QWidget& window) {
    QApplication::processEvents();
    std::vector<std::string> titles;
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
      if (button->isVisible()) titles.push_back(button->text().toStdString());
    }
    return titles;
  }
};

TEST_F(GlassOnboardingTest, OneWindowFollowsTheFlagsAndDoneClosesIt) {
  permissions.microphone = platform::MicrophoneAuthorization::denied;
  permissions.accessibilityTrusted = false;
  permissions.inputMonitoring = platform::InputMonitoringAccess::denied;
  startWarm();
  // "Right Ctrl" is the fn key name that the all-set footer shows.
  GlassOnboardingController controller(app->permissions(), app->settings(), "Right Ctrl");
  EXPECT_FALSE(controller.isVisible());
  controller.show();
  OnboardingView* window = controller.window();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(controller.isVisible());
  EXPECT_EQ(window->windowTitle(), "Welcome to Tolvane Voice");
  EXPECT_EQ(window->width(), 460);
  // Equal minimum and maximum sizes fix the window's size.
  EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "not resizable";
  EXPECT_EQ(buttons(*window), (std::vector<std::string>{"Enable", "Enable", "Enable"}));
  ASSERT_NE(window->findChild<QWidget*>("instructionsFooter"), nullptr);
  // Kept so the test can show below that the height changes with the footer.
  const int instructionsHeight = window->height();

  // Pixels: the window's own dark background, 460 wide.
  QImage image = grabWindowOf(*window);
  EXPECT_EQ(image.width(), 460);
  // Sampled two pixels in from the corner; alpha 255 means the window paints an opaque background
  // there.
  const QColor corner = image.pixelColor(2, 2);
  EXPECT_EQ((std::vector<int>{corner.red(), corner.green(), corner.blue(), corner.alpha()}),
            (std::vector<int>{18, 18, 26, 255}));

  permissions.microphone = platform::MicrophoneAuthorization::authorized;
  // The window changes only after refresh publishes the new permission flags.
  app->permissions().refresh();
  EXPECT_EQ(buttons(*window), (std::vector<std::string>{"Enable", "Enable"})) << "the microphone row is granted";

  permissions.accessibilityTrusted = true;
  permissions.inputMonitoring = platform::InputMonitoringAccess::granted;
  app->permissions().refresh();
  EXPECT_EQ(buttons(*window), (std::vector<std::string>{"Done"}));
  QWidget* footer = window->findChild<QWidget*>("allSetFooter");
  ASSERT_NE(footer, nullptr);
  bool namesTheKey = false;
  for (QLabel* label : footer->findChildren<QLabel*>()) {
    // The all-set footer names the fn key in bold rich text.
    namesTheKey |= label->text() == "All set! Hold <b>Right Ctrl</b> anywhere and start talking.";
  }
  EXPECT_TRUE(namesTheKey);
  image = grabWindowOf(*window);
  EXPECT_EQ(image.width(), 460);
  EXPECT_NE(window->height(), instructionsHeight) << "the height follows the footer";

  // Clicking Done hides the window without destroying it, and show brings back the same object.
  window->findChild<QPushButton*>("done")->click();
  EXPECT_FALSE(controller.isVisible());
  controller.show();
  EXPECT_EQ(controller.window(), window) << "the same window comes back";
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  // Return is sent straight to the window and acts as Done.
  QApplication::sendEvent(window, &enter);
  EXPECT_FALSE(controller.isVisible()) << "Return is Done";

  // A second close is harmless.
  controller.close();
  controller.close();
  EXPECT_FALSE(controller.isVisible());
}

// With accessibility untrusted, the last visible button found is taken as that row's Enable, and
// clicking it must prompt for accessibility once.
TEST_F(GlassOnboardingTest, EnableAsksForThePermissionOfItsRow) {
  permissions.accessibilityTrusted = false;
  startWarm();
  GlassOnboardingController controller(app->permissions(), app->settings(), "Right Ctrl");
  controller.show();
  QApplication::processEvents();
  // Counted from the value after show, so only the prompt from the click is measured.
  const int promptsBefore = permissions.accessibilityPromptCalls;
  QPushButton* enable = nullptr;
  for (QPushButton* button : controller.window()->findChildren<QPushButton*>()) {
    if (button->isVisible()) enable = button;
  }
  ASSERT_NE(enable, nullptr);
  enable->click();
  EXPECT_EQ(permissions.accessibilityPromptCalls, promptsBefore + 1);
}

}  // namespace
}  // namespace tolvane::test

// The menu-bar panel over the coordinator on Qt's offscreen platform: its
// blocks follow the coordinator, its status is drawn in the state's colour,
// the warming bar shows the setup fraction, and its commands close it first
// where they should.

#include "app/Windows/MenuBarView.h"

#include "TolvaneKit/Updater/TolvaneUpdater.h"
#include "app/Core/CaptureAudit.h"
#include "platform/appearance/SettableAppearance.h"
#include "tests/app/Core/AppStateFixture.h"
#include "tests/app/Windows/WindowPixels.h"
#include "tests/support/QtOffscreen.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace tolvane::test {
namespace {

// Builds on the AppStateTest fixture, which supplies the coordinator, the recognition answer, the
// loop, the log and the press/release/dictate helpers. Each test pops the panel up under a 22×22
// rectangle at x 200.
class MenuBarViewTest : public AppStateTest {
protected:
  // Qt widgets need an application object before any panel is built, so the suite creates the
  // offscreen one once.
  static void SetUpTestSuite() { ensureOffscreenApplication(); }

  MenuBarShell shell() {
    appearance.backdropKind = platform::Backdrop::translucent;
    // The shell's two callbacks append to the fixture's log, which lets tests see which command
    // ran. "Right Ctrl" is the hold key name that the hint shows.
    return {[this] { log.push_back("tolvane line"); }, [this] { log.push_back("quit"); }, appearance, "Right Ctrl"};
  }

  // The names of the panel's blocks, top to bottom, once it caught up.
  static std::vector<std::string> blocks(MenuBarView& panel) {
    // Pending events run first, so widget visibility reflects the coordinator's latest state.
    QApplication::processEvents();
    std::vector<std::pair<int, std::string>> found;
    for (QWidget* child : panel.findChildren<QWidget*>()) {
      const std::string name = child->objectName().toStdString();
      static const std::set<std::string> known = {"header",      "divider",          "permissionsBanner",
                                                   "warmingBanner", "statusBlock",   "lastTranscriptBlock",
                                                   "recordingSafetyRow", "footer"};
      // Only visible children with a known name count. Sorting by their y offset inside the panel
      // gives top-to-bottom order, and a repeated name such as divider appears once per widget.
      if (known.count(name) && child->isVisible()) found.emplace_back(child->mapTo(&panel, QPoint(0, 0)).y(), name);
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    for (const auto& [y, name] : found) names.push_back(name);
    return names;
  }

  static std::vector<std::string> labels(QWidget& widget) {
    std::vector<std::string> texts;
    for (QLabel* label : widget.findChildren<QLabel*>()) texts.push_back(label->text().toStdString());
    return texts;
  }

  static QPushButton* button(MenuBarView& panel, const char* name) {
    return panel.findChild<QPushButton*>(QString(name));
  }

  platform::SettableAppearance appearance;
};

TEST_F(MenuBarViewTest, APanelThreeHundredWideWhoseBlocksFollowTheCoordinator) {
  startWarm();
  MenuBarView panel(*app, shell());
  panel.popUp({200, 0, 22, 22});
  // The panel is 300 wide whatever the anchor rectangle.
  EXPECT_EQ(panel.width(), 300);
  EXPECT_EQ(blocks(panel), (std::vector<std::string>{"header", "divider", "statusBlock", "divider", "footer"}));
  const auto status = labels(*panel.findChild<QWidget*>("statusBlock"));
  // The hold name comes from the shell, while the toggle is shown as Ctrl+Alt+Space.
  EXPECT_EQ(status, (std::vector<std::string>{"Idle", "Hold Right Ctrl to dictate · Ctrl+Alt+Space hands free"}));

  // The transcript contains markup characters. The loop below checks that every label uses plain
  // text, so these characters show literally and the capture label reads them back unchanged.
  recognition.answer = {"<b>Tom</b> & Jerry", ""};
  dictate(tone(1.0));
  EXPECT_EQ(blocks(panel), (std::vector<std::string>{"header", "divider", "statusBlock", "lastTranscriptBlock",
                                                     "recordingSafetyRow", "divider", "footer"}));
  const auto capture = labels(*panel.findChild<QWidget*>("lastTranscriptBlock"));
  EXPECT_EQ(capture, (std::vector<std::string>{"LAST CAPTURE · 1", "<b>Tom</b> & Jerry"}));
  for (QLabel* label : panel.findChildren<QLabel*>()) EXPECT_EQ(label->textFormat(), Qt::PlainText);

  // A failure notice turns the status line into "Error: " followed by the audit's too-short
  // message.
  app->previewFailureNotice();
  QApplication::processEvents();
  EXPECT_EQ(labels(*panel.findChild<QWidget*>("statusBlock")).front(),
            std::string("Error: ") + CaptureAudit::tooShortMessage);
}

TEST_F(MenuBarViewTest, TheStatusCircleIsDrawnInTheStatesColour) {
  startWarm();
  MenuBarView panel(*app, shell());
  panel.popUp({200, 0, 22, 22});
  // Processes pending events, then counts the pixels of the badge's area within the grabbed window
  // image that pass the given colour test.
  auto badgePixels = [&panel](const std::function<bool(QColor)>& test) {
    QApplication::processEvents();
    QWidget* badge = panel.findChild<QWidget*>("statusBadge");
    return countPixels(grabWindowOf(*badge), areaInWindow(*badge), test);
  };
  EXPECT_EQ(badgePixels(tinted), 0) << "idle is gray";
  // The symbol is opaque and fairly bright, so even gray idle shows more than 20 such pixels.
  EXPECT_GT(badgePixels([](QColor c) { return c.alpha() > 200 && c.value() > 90; }), 20) << "the symbol shows";

  press();
  ASSERT_EQ(app->state()->kind(), EngineState::Kind::listening);
  EXPECT_GT(badgePixels(greenish), 50) << "listening is green";
  EXPECT_EQ(badgePixels(reddish), 0);
  release();
  // Releasing and advancing the virtual loop by 10 s lets the dictation run out before the failure
  // preview.
  loop.advance(10s);

  app->previewFailureNotice();
  EXPECT_GT(badgePixels(reddish), 50) << "an error is red";
  EXPECT_EQ(badgePixels(greenish), 0);
}

TEST_F(MenuBarViewTest, TheWarmingBarShowsTheSetupFraction) {
  startWarm();
  MenuBarView panel(*app, shell());
  // Prewarming and progress are set before popUp, so the first layout already has the banner
  // third, after the header and the divider.
  app->isPrewarming = true;
  app->downloadProgress = 0.42;
  panel.popUp({200, 0, 22, 22});
  QApplication::processEvents();
  ASSERT_EQ(blocks(panel)[2], "warmingBanner");
  QWidget* bar = panel.findChild<QWidget*>("warmingBar");
  ASSERT_NE(bar, nullptr);
  const QImage image = grabWindowOf(*bar);
  const QRect area = areaInWindow(*bar);
  // A one-pixel row through the bar's vertical centre. Bright pixels divided by the bar's width
  // should come to about 0.42, within 0.03.
  const QRect middle(area.left(), area.center().y(), area.width(), 1);
  const int filled = countPixels(image, middle, [](QColor c) { return c.value() > 150; });
  EXPECT_NEAR(static_cast<double>(filled) / area.width(), 0.42, 0.03);
  EXPECT_EQ(labels(*panel.findChild<QWidget*>("warmingBanner")),
            (std::vector<std::string>{"Loading voice model…", "First dictation will be ready in a moment"}));
}

TEST_F(MenuBarViewTest, CommandsCloseThePanelFirstExceptTheUpdateCheckAndQuit) {
  // Untrusted accessibility makes the permissions banner appear, and the dictation below leaves a
  // recording for the retry and folder buttons.
  permissions.accessibilityTrusted = false;
  startWarm();
  recognition.answer = {"words", ""};
  dictate(tone(1.0));
  int notices = 0;
  // The updater is a shared instance, so its presenter is replaced to count notices and reset to
  // null at the end of the test.
  kit::TolvaneUpdater::shared().setPresenter([&notices](const kit::UpdateNotice&) { ++notices; });
  MenuBarView panel(*app, shell());
  auto open = [&panel] {
    panel.popUp({200, 0, 22, 22});
    QApplication::processEvents();
  };

  open();
  button(panel, MenuBarContent::checkForUpdatesTitle)->click();
  EXPECT_EQ(notices, 1);
  // The update check and quit both leave the panel visible.
  EXPECT_TRUE(panel.isVisible());
  button(panel, MenuBarContent::quitTitle)->click();
  EXPECT_TRUE(panel.isVisible());
  EXPECT_EQ(log.back(), "quit");

  // Commands that close the panel first, each paired with the log entry it leaves.
  const std::pair<const char*, std::string> closing[] = {
      {MenuBarContent::tolvaneLineTitle, "tolvane line"},
      {MenuBarContent::preferencesTitle, "preferences show"},
  };
  for (const auto& [title, effect] : closing) {
    open();
    button(panel, title)->click();
    EXPECT_FALSE(panel.isVisible()) << title;
    EXPECT_EQ(log.back(), effect);
  }

  open();
  button(panel, "folder")->click();
  EXPECT_FALSE(panel.isVisible());
  EXPECT_EQ(workspace.openedURLs.size(), 1u);

  open();
  QWidget* banner = panel.findChild<QWidget*>("permissionsBanner");
  ASSERT_NE(banner, nullptr);
  const QPointF centre(banner->width() / 2.0, banner->height() / 2.0);
  // The banner reacts to a mouse release, so one is sent straight to its centre.
  QMouseEvent click(QEvent::MouseButtonRelease, centre, banner->mapToGlobal(centre), Qt::LeftButton, Qt::NoButton,
                    Qt::NoModifier);
  QApplication::sendEvent(banner, &click);
  EXPECT_FALSE(panel.isVisible());
  EXPECT_EQ(log.back(), "onboarding show");

  open();
  press();
  QApplication::processEvents();
  // While listening, retry is disabled but the folder button stays enabled. After the release and
  // 10 s on the loop, retry is enabled again.
  EXPECT_FALSE(button(panel, "retry")->isEnabled()) << "no re-transcribing while listening";
  EXPECT_TRUE(button(panel, "folder")->isEnabled());
  release();
  loop.advance(10s);
  QApplication::processEvents();
  EXPECT_TRUE(button(panel, "retry")->isEnabled());
  kit::TolvaneUpdater::shared().setPresenter(nullptr);
}

}  // namespace
}  // namespace tolvane::test

// The tray icon on Qt's offscreen platform: a click opens the menu-bar
// panel, the context menu keeps the commands for trays that only show menus,
// and the icon is the waveform drawn in the palette's text colour.

#include "app/Shell/TrayIcon.h"
#include "app/Shell/MenuBarIcon.h"
#include "platform/appearance/SettableAppearance.h"
#include "platform/folders/Folders.h"
#include "tests/app/Core/AppStateFixture.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QMenu>

namespace tolvane::test {
namespace {

// One QApplication serves the whole suite on the offscreen platform. Its argc and argv are static
// because Qt needs them to stay valid while the application lives.
class TrayIconTest : public AppStateTest {
protected:
  static void SetUpTestSuite() {
    // The platform must be chosen before QApplication is constructed, since Qt reads it then.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "TrayIconTests";
    static char* argv[] = {name, nullptr};
    qt_ = new QApplication(argc, argv);
  }
  static void TearDownTestSuite() {
    delete qt_;
    qt_ = nullptr;
  }

  // The context menu is taken to be the first top-level QMenu with actions and no title; null if
  // there is none. entries and entry call this without a check, so a tray menu must exist first.
  static QMenu* trayMenu() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* menu = qobject_cast<QMenu*>(widget); menu && !menu->actions().isEmpty() && menu->title().isEmpty()) {
        return menu;
      }
    }
    return nullptr;
  }

  // Entry texts in menu order, without separators.
  static std::vector<std::string> entries() {
    std::vector<std::string> texts;
    for (QAction* action : trayMenu()->actions()) {
      if (!action->isSeparator()) texts.push_back(action->text().toStdString());
    }
    return texts;
  }

  // Matches the whole text, ellipsis character included; null when no entry has it.
  static QAction* entry(const std::string& text) {
    for (QAction* action : trayMenu()->actions()) {
      if (action->text().toStdString() == text) return action;
    }
    return nullptr;
  }

  // The first callback does nothing and the second appends "quit" to the fixture's log, which the
  // Quit entry check reads.
  MenuBarShell shell() { return {[] {}, [this] { log.push_back("quit"); }, appearance, "Right Ctrl"}; }

  platform::SettableAppearance appearance;
  static inline QApplication* qt_ = nullptr;
};

// openPanel toggles the panel: the first call shows it 300 pixels wide and the second hides it.
// The menu entries must then work like the click.
TEST_F(TrayIconTest, AClickOpensThePanelAndTheContextMenuKeepsTheCommands) {
  startWarm();
  TrayIcon tray(*app, shell());
  ASSERT_NE(trayMenu(), nullptr);
  EXPECT_EQ(entries(), (std::vector<std::string>{"Open…", "Preferences…", "Quit"})) << "the model is chosen in the preferences";

  EXPECT_FALSE(tray.panel().isVisible());
  tray.openPanel();
  EXPECT_TRUE(tray.panel().isVisible());
  EXPECT_EQ(tray.panel().width(), 300);
  tray.openPanel();
  EXPECT_FALSE(tray.panel().isVisible()) << "a second click closes it";

  entry("Open…")->trigger();
  EXPECT_TRUE(tray.panel().isVisible());
  entry("Preferences…")->trigger();
  EXPECT_EQ(log.back(), "preferences show");
  entry("Quit")->trigger();
  EXPECT_EQ(log.back(), "quit");
}

// Counts the pixels of `icon` at 16 × 16 that are fully transparent and those
// that are drawn, and whether every opaque one has `colour`.
struct IconPixels {
  int clear = 0;
  int drawn = 0;
  bool allInColour = true;
};

// Renders at 16 × 16, which is 256 pixels, converted to ARGB32 so alpha reads alike on every
// platform. Partly transparent pixels count as drawn but are not colour-checked.
IconPixels pixelsOf(const QIcon& icon, const QColor& colour) {
  IconPixels pixels;
  const QImage image = icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      if (pixel.alpha() == 0) {
        ++pixels.clear;
        continue;
      }
      ++pixels.drawn;
      // Only rgb is compared, so alpha takes no part in the colour match.
      if (pixel.alpha() == 255 && pixel.rgb() != colour.rgb()) pixels.allInColour = false;
    }
  }
  return pixels;
}

// The light palette is in force only while menuBarIcon runs, so the icon must take the text colour
// when it is built. Of the 256 pixels, more than 30 must be drawn and more than 80 clear. A
// non-empty name would mean a theme icon was used.
TEST_F(TrayIconTest, IconIsTheWaveformBesideTheProgramInThePalettesTextColour) {
  const std::filesystem::path resources = platform::XdgFolders::shared().resources();
  ASSERT_TRUE(std::filesystem::exists(resources / menuBarIconFileName)) << resources << " lacks the drawn icon";
  const QPalette original = QApplication::palette();
  QPalette light = original;
  const QColor text(236, 232, 224);  // as on a dark panel
  light.setColor(QPalette::WindowText, text);
  QApplication::setPalette(light);
  const QIcon icon = menuBarIcon(resources);
  QApplication::setPalette(original);
  ASSERT_FALSE(icon.isNull());
  EXPECT_TRUE(icon.name().isEmpty()) << "the theme's stand-in was used";
  const IconPixels pixels = pixelsOf(icon, text);
  EXPECT_GT(pixels.drawn, 30) << "five bars";
  EXPECT_GT(pixels.clear, 80) << "a template on a transparent ground";
  EXPECT_TRUE(pixels.allInColour);

  // With no icon file, menuBarIcon still returns a non-null icon. If that icon is not a theme
  // icon, it must draw no pixel.
  TemporaryFolder empty;
  const QIcon standIn = menuBarIcon(empty.path());
  EXPECT_FALSE(standIn.isNull());
  if (standIn.name().isEmpty()) {
    EXPECT_EQ(pixelsOf(standIn, text).drawn, 0) << "an empty image when no theme helps";
  }
}

}  // namespace
}  // namespace tolvane::test

// Every window's text, read from its pixels in a light desktop palette (Qt's
// own) and a dark one, on glass over a desktop of the palette's colour (a
// compositor blends) and on opaque glass (none runs). Each visible widget
// that shows text is measured in its own text rectangle: the ink's typical
// contrast with the fill behind it reaches 4.5:1, or 3:1 where the design
// draws the text dimmed (a translucent colour), for placeholders, disabled
// controls and scroll bars. Where the compositor blurs, the menu panel is
// also read over wallpapers from white to black and a patterned one, blurred
// as the compositor blurs them.

#include "TolvaneKit/Catalog/TolvaneCatalog.h"
#include "TolvaneKit/Catalog/TolvaneLineView.h"
#include "TolvaneKit/Windows/TolvaneWindowHost.h"
#include "app/Overlays/CustomIndicatorStore.h"
#include "app/Windows/AppStatePreferences.h"
#include "app/Windows/GlassLaunchWindowController.h"
#include "app/Windows/GlassOnboardingController.h"
#include "app/Windows/MenuBarView.h"
#include "app/Windows/OnboardingView.h"
#include "app/Windows/PreferencesModel.h"
#include "app/Windows/PreferencesView.h"
#include "platform/appearance/SettableAppearance.h"
#include "platform/http/HttpClient.h"
#include "platform/workspace/SettableWorkspace.h"
#include "tests/app/Core/AppStateFixture.h"
#include "tests/app/Windows/ScriptedFileChooser.h"
#include "tests/support/BlurredWallpaper.h"
#include "tests/support/InkContrast.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/QtOffscreen.h"
#include "tests/support/RunLoopUntil.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>

#include <cctype>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

namespace tolvane::test {
namespace {

// A desktop theme's dark palette, as a dark desktop hands it to applications.
QPalette darkDesktopPalette() {
  // Only the Active and Inactive groups are set from these colours; the Disabled group keeps the
  // default-constructed palette's values except for the three text roles set below.
  QPalette dark;
  const QColor window(45, 45, 48), text(235, 235, 235), base(30, 30, 32), button(58, 58, 62);
  for (const auto group : {QPalette::Active, QPalette::Inactive}) {
    dark.setColor(group, QPalette::Window, window);
    dark.setColor(group, QPalette::WindowText, text);
    dark.setColor(group, QPalette::Base, base);
    dark.setColor(group, QPalette::AlternateBase, window);
    dark.setColor(group, QPalette::Text, text);
    dark.setColor(group, QPalette::PlaceholderText, QColor(150, 150, 150));
    dark.setColor(group, QPalette::Button, button);
    dark.setColor(group, QPalette::ButtonText, text);
    dark.setColor(group, QPalette::BrightText, Qt::white);
    dark.setColor(group, QPalette::Light, QColor(80, 80, 84));
    dark.setColor(group, QPalette::Midlight, QColor(66, 66, 70));
    dark.setColor(group, QPalette::Mid, QColor(40, 40, 42));
    dark.setColor(group, QPalette::Dark, QColor(25, 25, 26));
    dark.setColor(group, QPalette::Shadow, Qt::black);
    dark.setColor(group, QPalette::Highlight, QColor(61, 142, 230));
    dark.setColor(group, QPalette::HighlightedText, Qt::white);
    dark.setColor(group, QPalette::ToolTipBase, base);
    dark.setColor(group, QPalette::ToolTipText, text);
  }
  // Disabled text is a mid grey on dark grounds, and disabled widgets count as dimmed, so they are
  // held to 3:1 rather than 4.5:1.
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    dark.setColor(QPalette::Disabled, role, QColor(130, 130, 130));
  }
  return dark;
}

// One test parameter: which desktop palette is applied, which glass backdrop the fake appearance
// reports, and, only for blurred cases, the wallpaper behind the window.
struct Setting {
  bool darkDesktop;
  platform::Backdrop glass;
  // Where the compositor blurs: the wallpaper behind the window.
  std::optional<Wallpaper> wallpaper = std::nullopt;
};

// Builds the gtest parameter name, e.g. light and translucent give "lightTranslucent". A blurred
// case appends its wallpaper's name with every non-alphanumeric character dropped, since gtest
// names may hold only letters, digits and underscores.
std::string nameOf(const Setting& setting) {
  std::string name = std::string(setting.darkDesktop ? "dark" : "light") +
                     (setting.glass == platform::Backdrop::opaque  ? "Opaque"
                      : setting.glass == platform::Backdrop::blur ? "Blurred"
                                                                  : "Translucent");
  // An unset wallpaper never equals a kind, so non-blurred settings add nothing here.
  for (const WallpaperCase& wallpaper : wallpapers) {
    if (setting.wallpaper == wallpaper.kind) {
      for (const char* c = wallpaper.name; *c != 0; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      }
    }
  }
  return name;
}

// Lets gtest print a parameter by its short name in failure output rather than as raw bytes.
void PrintTo(const Setting& setting, std::ostream* out) { *out << nameOf(setting); }

// One text the window shows: where its ink lies and the contrast it owes.
struct Text {
  QWidget* widget;
  // Coordinates are the widget's own; expectReadable maps them into the window before reading
  // pixels.
  QRect area;  // in the widget
  // The contrast ratio this text must reach: 4.5, or 3.0 when drawn dimmed.
  double owed;
};

// Translucent foreground colours (alpha below 0.8) are how the design draws dimmed text, so they
// count like disabled widgets.
bool dimmed(QWidget* widget) {
  return !widget->isEnabled() || widget->palette().color(widget->foregroundRole()).alphaF() < 0.8;
}

// Asks the widget's own style for the rectangle it paints text into, filling the style option as
// painting would so both agree. Returns nothing for widgets of other types and for those with no
// text to show.
std::optional<Text> textOf(QWidget* widget) {
  const double owed = dimmed(widget) ? 3.0 : 4.5;
  if (auto* label = qobject_cast<QLabel*>(widget)) {
    if (label->text().isEmpty()) return std::nullopt;
    return Text{widget, label->contentsRect(), owed};
  }
  if (qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget)) {
    // Both types derive from QAbstractButton, so this cast holds for either.
    auto* button = static_cast<QAbstractButton*>(widget);
    if (button->text().isEmpty()) return std::nullopt;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const auto element = qobject_cast<QCheckBox*>(widget) ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents;
    return Text{widget, button->style()->subElementRect(element, &option, button), owed};
  }
  if (auto* button = qobject_cast<QPushButton*>(widget)) {
    if (button->text().isEmpty()) return std::nullopt;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    return Text{widget, button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button), owed};
  }
  // Only the edit field is measured, so the drop-down arrow's area stays out of the reading.
  if (auto* picker = qobject_cast<QComboBox*>(widget)) {
    if (picker->currentText().isEmpty()) return std::nullopt;
    QStyleOptionComboBox option;
    option.initFrom(picker);
    option.editable = picker->isEditable();
    option.currentText = picker->currentText();
    return Text{widget,
                picker->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, picker),
                owed};
  }
  if (auto* field = qobject_cast<QLineEdit*>(widget)) {
    // A line edit showing its placeholder owes 3:1 even when enabled, because placeholders are
    // drawn dimmed. The 3-pixel inset drops the frame: a 200x24 field is read in the 194x18
    // rectangle at (3,3).
    if (field->text().isEmpty() && field->placeholderText().isEmpty()) return std::nullopt;
    return Text{widget, field->rect().adjusted(3, 3, -3, -3), field->text().isEmpty() ? 3.0 : owed};
  }
  return std::nullopt;
}

// A scroll bar's glyphs: the arrows at its ends.
std::vector<Text> arrowsOf(QScrollBar* bar) {
  QStyleOptionSlider option;
  option.initFrom(bar);
  option.orientation = bar->orientation();
  option.minimum = bar->minimum();
  option.maximum = bar->maximum();
  option.sliderPosition = bar->sliderPosition();
  option.sliderValue = bar->value();
  option.singleStep = bar->singleStep();
  option.pageStep = bar->pageStep();
  option.subControls = QStyle::SC_All;
  std::vector<Text> arrows;
  for (const auto control : {QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarAddLine}) {
    const QRect area = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, control, bar);
    if (!area.isEmpty()) arrows.push_back({bar, area, 3.0});
  }
  return arrows;
}

// Yields up to two arrows for a scroll bar, and at most one text for any other widget.
std::vector<Text> textsOf(QWidget* widget) {
  if (auto* bar = qobject_cast<QScrollBar*>(widget)) return arrowsOf(bar);
  if (std::optional<Text> text = textOf(widget)) return {*text};
  return {};
}

// Label for a failure line: class name, the shown text (labels cut to 40 characters) or a line
// edit's placeholder when it is empty, and the object name when one is set.
std::string describe(QWidget* widget) {
  std::string text = widget->metaObject()->className();
  if (auto* label = qobject_cast<QLabel*>(widget)) text += " \"" + label->text().left(40).toStdString() + "\"";
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) text += " \"" + button->text().toStdString() + "\"";
  if (auto* picker = qobject_cast<QComboBox*>(widget)) text += " \"" + picker->currentText().toStdString() + "\"";
  if (auto* field = qobject_cast<QLineEdit*>(widget)) {
    text += " \"" + (field->text().isEmpty() ? field->placeholderText() : field->text()).toStdString() + "\"";
  }
  if (!widget->objectName().isEmpty()) text += " (" + widget->objectName().toStdString() + ")";
  return text;
}

// Each parameter sets the application palette and the fake appearance before any test builds a
// window, so windows draw in that palette and backdrop from the start.
class WindowContrastTest : public AppStateTest, public testing::WithParamInterface<Setting> {
protected:
  // The offscreen application is created once for the whole suite, not per test.
  static void SetUpTestSuite() { ensureOffscreenApplication(); }

  WindowContrastTest() {
    QApplication::setPalette(GetParam().darkDesktop ? darkDesktopPalette() : QApplication::style()->standardPalette());
    appearance.dark = GetParam().darkDesktop;
    appearance.backdropKind = GetParam().glass;
  }
  // Restores the style's standard palette so a later test or suite does not inherit the dark one.
  ~WindowContrastTest() override { QApplication::setPalette(QApplication::style()->standardPalette()); }

  // What the desktop shows under the window: the palette's colour, or the
  // blurred wallpaper.
  QImage desktopUnder(QWidget& window) {
    // Blurred cases read over the wallpaper blurred to the window's size; all others over a plain
    // fill of the palette's Window colour.
    if (GetParam().wallpaper) return blurredWallpaper(*GetParam().wallpaper, window.size(), 1);
    QImage plain(window.size(), QImage::Format_ARGB32_Premultiplied);
    plain.fill(QApplication::palette().color(QPalette::Window));
    return plain;
  }

  // The ground of a text in `area`: the colour most of each row of the
  // window's own pixels (straight alpha) have there (the glass, shading from top to bottom),
  // laid over what the desktop shows under each pixel.
  static std::function<QColor(int, int)> groundOf(const QImage& window, const QImage& desktop, QRect area) {
    // The lambda captures the glass colour function and a copy of the desktop image, so it can be
    // called after this function returns. Each point is a straight-alpha source-over blend: white
    // glass at alpha 0.5 over black gives grey at 0.5 in each channel.
    const auto glass = commonColourByRow(window, area);
    return [glass, desktop](int x, int y) {
      const QColor top = glass(x, y), under = desktop.pixelColor(x, y);
      const float a = top.alphaF();
      auto mix = [a](float t, float u) { return t * a + u * (1 - a); };
      return QColor::fromRgbF(mix(top.redF(), under.redF()), mix(top.greenF(), under.greenF()),
                              mix(top.blueF(), under.blueF()));
    };
  }

  // Measures every text `window` shows now, scrolling each into view first.
  void expectReadable(QWidget& window, const std::string& state) {
    // Lets pending layout and paint events run before the first grab.
    for (int pass = 0; pass < 3; ++pass) QApplication::processEvents();
    std::ostringstream failures;
    // Tracks the lowest measured ratio for each owed level only for the log line; 100 is left when
    // no text of that level was measured.
    std::map<double, double> lowest{{4.5, 100}, {3.0, 100}};  // by the contrast owed
    int measured = 0;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
      // Skips widgets hidden themselves or under a hidden ancestor inside this window.
      if (!widget->isVisibleTo(&window)) continue;
      const std::vector<Text> texts = textsOf(widget);
      if (texts.empty()) continue;
      // Every enclosing scroll area whose content holds the widget scrolls it into view, with
      // events processed after each so the next grab shows the new position.
      for (QWidget* up = widget->parentWidget(); up != nullptr && up != &window; up = up->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(up); scroll != nullptr && scroll->widget()->isAncestorOf(widget)) {
          scroll->ensureWidgetVisible(widget, 0, 0);
          QApplication::processEvents();
        }
      }
      // The window is grabbed again for each widget because scrolling may have moved pixels.
      // ARGB32 keeps straight alpha, which groundOf's blend expects.
      const QImage own = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
      const QImage desktop = desktopUnder(window);
      // What the eye sees: the window's pixels painted over the desktop.
      QImage image = desktop;
      QPainter(&image).drawImage(0, 0, own);
      // Parts clipped by a viewport or covered by siblings are left out; a text with nothing
      // visible is skipped and not counted.
      const QRect visible = widget->visibleRegion().boundingRect();
      for (const Text& text : texts) {
        const QRect inWidget = text.area.intersected(visible);
        if (inWidget.isEmpty()) continue;
        const QRect shown(widget->mapTo(&window, inWidget.topLeft()), inWidget.size());
        const auto ground = groundOf(own, desktop, shown);
        const InkContrast ink = inkContrast(image, shown, ground);
        ++measured;
        lowest[text.owed] = std::min(lowest[text.owed], ink.ratio);
        if (ink.ratio < text.owed) {
          failures << "\n  " << describe(widget) << ": " << ink.ratio << ":1, owes " << text.owed << ":1 ("
                   << ink.inkPixels << " ink pixels on " << ground(0, shown.center().y()).name().toStdString() << ")";
        }
      }
    }
    // Requires at least one measurement, so a window that shows no readable widgets cannot pass
    // unread.
    EXPECT_GT(measured, 0) << state;
    EXPECT_TRUE(failures.str().empty()) << state << " " << nameOf(GetParam()) << ":" << failures.str();
    std::cout << "[ contrast ] " << state << " " << nameOf(GetParam()) << ": " << measured << " texts, lowest "
              << lowest[4.5] << ":1 (owing 4.5), " << lowest[3.0] << ":1 (owing 3)\n";
  }

  // The menu panel with every block: the permissions banner, the last
  // capture and its recording, then the warming banner.
  void readMenuPanel() {
    // Untrusted accessibility and one dictated capture give the panel the blocks its first reading
    // needs.
    permissions.accessibilityTrusted = false;
    startWarm();
    recognition.answer = {"Meet me at the station at noon.", ""};
    dictate(tone(1.0));
    MenuBarView panel(*app, {[] {}, [] {}, appearance, "Right Ctrl"});
    panel.popUp({200, 0, 22, 22});
    expectReadable(panel, "menu panel");
    panel.hide();

    // The same panel is popped up again after the app state changes, so the second reading sees
    // the warming banner.
    app->isPrewarming = true;
    app->downloadProgress = 0.42;
    panel.popUp({200, 0, 22, 22});
    expectReadable(panel, "menu panel warming");
    panel.hide();
  }

  // Handed to every window the tests build, so windows draw for the parameter's dark flag and
  // backdrop.
  platform::SettableAppearance appearance;
};

TEST_P(WindowContrastTest, TheWarmUpWindow) {
  start();
  app->setupDetail = std::string("ggml-model-q8_0.bin · 1.5 GB");
  app->downloadProgress = 0.42;
  GlassLaunchWindowController controller(loop, appearance);
  controller.show(*app);
  // Moves the test loop forward one second before reading the window.
  loop.advance(1s);
  expectReadable(*controller.window(), "warm-up");
  controller.window()->hide();
}

TEST_P(WindowContrastTest, TheOnboardingWindow) {
  // Read first with both permissions missing, then again after they are granted, refreshed and the
  // loop has run idle.
  permissions.microphone = platform::MicrophoneAuthorization::denied;
  permissions.accessibilityTrusted = false;
  startWarm();
  GlassOnboardingController controller(app->permissions(), app->settings(), "Right Ctrl");
  controller.show();
  expectReadable(*controller.window(), "onboarding");
  permissions.microphone = platform::MicrophoneAuthorization::authorized;
  permissions.accessibilityTrusted = true;
  app->permissions().refresh();
  loop.runUntilIdle();
  expectReadable(*controller.window(), "onboarding all set");
}

TEST_P(WindowContrastTest, ThePreferencesWithEverySection) {
  // Turning cleanup on and adding a dictionary term and a voice macro gives those sections content
  // to read.
  startWarm([](AppSettings& settings) {
    settings.cleanupEnabled = true;
    settings.addDictionaryTerm("Tolvane");
    settings.addVoiceMacro("sig", "Kind regards");
  });
  AppStatePreferences coordinator(*app);
  ScriptedFileChooser chooser;
  TemporaryFolder indicators;
  CustomIndicatorStore store{indicators.path()};
  PreferencesModel model(PreferencesModel::Services{coordinator, loop, chooser, store,
                                                    [](std::function<void()> work) { work(); }, "Right Ctrl"});
  kit::TolvaneWindowHost host(appearance);
  host.show(PreferencesModel::windowTitle, {PreferencesModel::width, PreferencesModel::height},
            [&model] { return new PreferencesView(model, "Control_R"); });
  expectReadable(*host.window(), "preferences");
  // Clicking the hold key's change button puts the view into key recording, which is read as its
  // own state.
  host.window()->findChild<QPushButton*>("holdChange")->click();
  expectReadable(*host.window(), "preferences recording a key");
  // Ends the recording the click started.
  model.trigger.recorder().stop();
  host.window()->hide();
}

TEST_P(WindowContrastTest, TheMenuPanel) { readMenuPanel(); }

TEST_P(WindowContrastTest, TheCatalogWindow) {
  std::string body = R"([{"productKey":"free","name":"Alpha","version":"1","dmgURL":"https://example.com/a.dmg",)"
                     R"("minOS":"14","tier":"Pro","price":0}])";
  int status = 200;
  // The handler reads status by reference, so setting status before each catalog is built changes
  // what that catalog receives: the product list on 200, a bare body on 404.
  LoopbackHttpServer server([&](const LoopbackHttpServer::Request&) {
    LoopbackHttpServer::Response response;
    response.status = status;
    response.body = status == 200 ? body : "gone";
    return response;
  });
  platform::SettableWorkspace workspace;
  for (const int answer : {200, 404}) {
    status = answer;
    kit::TolvaneCatalog catalog(loop, platform::createHttpClient(), server.baseUrl() + "/catalog.json");
    kit::TolvaneWindowHost host(appearance);
    host.show(kit::TolvaneLineView::title, {420, 360}, [&] { return new kit::TolvaneLineView(catalog, workspace); });
    // Fails the test if loading never finishes, rather than reading a window still loading.
    ASSERT_TRUE(runLoopUntil(loop, [&catalog] { return !*catalog.isLoading; }));
    expectReadable(*host.window(), answer == 200 ? "catalog" : "catalog error");
    host.window()->hide();
  }
  // A catalog with no address is read at once, without waiting for loading.
  kit::TolvaneCatalog unset(loop, platform::createHttpClient(), std::nullopt);
  kit::TolvaneWindowHost host(appearance);
  host.show(kit::TolvaneLineView::title, {420, 360}, [&] { return new kit::TolvaneLineView(unset, workspace); });
  expectReadable(*host.window(), "catalog unset");
  host.window()->hide();
}

// The four non-blurred settings: light and dark palettes, each on translucent and opaque glass.
INSTANTIATE_TEST_SUITE_P(Palettes, WindowContrastTest,
                         testing::Values(Setting{false, platform::Backdrop::translucent},
                                         Setting{false, platform::Backdrop::opaque},
                                         Setting{true, platform::Backdrop::translucent},
                                         Setting{true, platform::Backdrop::opaque}),
                         [](const testing::TestParamInfo<Setting>& info) { return nameOf(info.param); });

// The menu panel where the compositor blurs: a popup is not blurred itself,
// but what lies behind it is whatever the desktop shows.
class BlurredDesktopWindowContrastTest : public WindowContrastTest {};

// A separate fixture gets its own parameter set, so the blurred cases run only the menu panel.
TEST_P(BlurredDesktopWindowContrastTest, TheMenuPanel) { readMenuPanel(); }

// Every wallpaper in each palette, all with blurred glass: twice as many settings as there are
// wallpapers.
std::vector<Setting> blurredDesktops() {
  std::vector<Setting> settings;
  for (const bool dark : {false, true}) {
    for (const WallpaperCase& wallpaper : wallpapers) settings.push_back({dark, platform::Backdrop::blur, wallpaper.kind});
  }
  return settings;
}

INSTANTIATE_TEST_SUITE_P(Wallpapers, BlurredDesktopWindowContrastTest, testing::ValuesIn(blurredDesktops()),
                         [](const testing::TestParamInfo<Setting>& info) { return nameOf(info.param); });

}  // namespace
}  // namespace tolvane::test

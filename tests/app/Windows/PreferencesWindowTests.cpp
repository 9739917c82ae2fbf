// The preferences window on Qt's offscreen platform: one kept window of
// 460 × 540 with the seven sections, widgets following the settings and
// the coordinator, keys going to the shortcut recorder only, and the
// caption colours of warnings and errors where they show.

#include "app/Windows/QtPreferencesController.h"

#include "app/Overlays/CustomIndicatorStore.h"
#include "app/Windows/PreferencesModel.h"
#include "app/Windows/PreferencesView.h"
#include "app/Windows/WindowSymbols.h"
#include "platform/appearance/SettableAppearance.h"
#include "platform/audio/ScriptedAudioInput.h"
#include "platform/core/VirtualMainLoop.h"
#include "tests/app/Windows/ScriptedFileChooser.h"
#include "tests/app/Windows/ScriptedPreferencesCoordinator.h"
#include "tests/app/Windows/WindowPixels.h"
#include "tests/support/QtOffscreen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>

#include <gtest/gtest.h>

#include <algorithm>

namespace tolvane::test {
namespace {

// Colour test for warning captions: high red, middle green and low blue.
bool orangeish(QColor c) { return c.red() > 200 && c.green() > 110 && c.green() < 190 && c.blue() < 60; }

class PreferencesWindowTest : public testing::Test {
protected:
  static void SetUpTestSuite() { ensureOffscreenApplication(); }

  // The form over the scripted coordinator, shown in a window of its own.
  PreferencesView& form() {
    // The model and view are built on first use, so a test can set the scripted input's devices or
    // the settings record before the form reads them.
    if (!view_) {
      model_ = std::make_unique<PreferencesModel>(
          PreferencesModel::Services{*app, loop, chooser, store, [](std::function<void()> work) { work(); },
                                     "Right Ctrl"});
      view_ = std::make_unique<PreferencesView>(*model_, "Control_R");
      view_->show();
      QApplication::processEvents();
    }
    return *view_;
  }
  PreferencesModel& model() { return *model_; }

  template <class T>
  T* child(const char* name) {
    return form().findChild<T*>(name);
  }

  // Drains the virtual loop's queued work first and then Qt's events, so the widgets reflect
  // whatever the model did.
  void settle() {
    loop.runUntilIdle();
    QApplication::processEvents();
  }

  // How many pixels of `label`, scrolled into view, pass `test`.
  int pixelsOf(QWidget* widget, const std::function<bool(QColor)>& test) {
    // Lay out what a refresh made visible (wrapping labels take more than
    // one pass), then scroll to it.
    for (int pass = 0; pass < 3; ++pass) {
      QApplication::processEvents();
      // Each pass scrolls with a 40-pixel vertical margin, so the widget settles inside the
      // viewport even if layout moved it.
      form().scrollArea()->ensureWidgetVisible(widget, 0, 40);
    }
    QApplication::processEvents();
    const QImage image = grabWindowOf(*widget);
    // The grab is the whole 460×540 window, and areaInWindow picks out the widget's part of it.
    EXPECT_EQ(image.size(), QSize(460, 540));
    return countPixels(image, areaInWindow(*widget), test);
  }

  void press(QWidget* receiver, int key, unsigned scanCode, unsigned keysym, const QString& text = {}) {
    // Sent directly to the receiver with a native scan code and keysym along with Qt's key, rather
    // than going through focus handling.
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, scanCode, keysym, 0, text);
    QApplication::sendEvent(receiver, &down);
  }
  void release(QWidget* receiver, int key, unsigned scanCode, unsigned keysym) {
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, scanCode, keysym, 0);
    QApplication::sendEvent(receiver, &up);
  }

  platform::ScriptedAudioInput input;
  // Held in a shared_ptr because the controller's factory returns the coordinator as
  // shared_ptr<PreferencesCoordinator>. The scripted input is passed in, so the device picker
  // reads its list.
  std::shared_ptr<ScriptedPreferencesCoordinator> app = std::make_shared<ScriptedPreferencesCoordinator>(&input);
  platform::VirtualMainLoop loop;
  ScriptedFileChooser chooser;
  TemporaryFolder support;
  // The temporary folder backs the indicator store and also supplies the paths the chooser
  // returns.
  CustomIndicatorStore store{support.path()};
  platform::SettableAppearance appearance;

private:
  std::unique_ptr<PreferencesModel> model_;
  std::unique_ptr<PreferencesView> view_;
};

TEST_F(PreferencesWindowTest, OneWindowIsBuiltAndKeptWithItsStateWhenClosed) {
  int connects = 0;
  // The factory runs when the window is first shown; connects counts its calls.
  QtPreferencesController controller(
      [&]() -> std::shared_ptr<PreferencesCoordinator> {
        ++connects;
        return app;
      },
      {loop, appearance, store, "Right Ctrl", "Control_R"});
  controller.show();
  PreferencesView* view = controller.view();
  ASSERT_NE(view, nullptr);
  QWidget* window = view->window();
  EXPECT_EQ(window->windowTitle(), "Tolvane Voice — Preferences");
  EXPECT_EQ(window->size(), QSize(460, 540));
  // Equal minimum and maximum sizes fix the window at 460×540.
  EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "not resizable";
  EXPECT_EQ(view->size(), QSize(460, 540));

  auto* field = view->findChild<QLineEdit*>("newTerm");
  field->setText("Half typ");
  // setText doesn't emit textEdited, so the test emits it to mimic typing.
  emit field->textEdited(field->text());
  view->findChild<QPushButton*>("holdChange")->click();
  ASSERT_TRUE(controller.model()->trigger.recorder().isRecording());
  // Closing stops recording and asks the coordinator to reload, which it logs as "reload".
  window->close();
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(controller.model()->trigger.recorder().isRecording()) << "closing the window stops recording";
  EXPECT_EQ(app->log.back(), "reload");
  controller.show();
  EXPECT_EQ(controller.view(), view) << "the same window";
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(field->text(), "Half typ") << "unsaved view state survives closing";
  // Reopening reuses the view, so the factory ran only once.
  EXPECT_EQ(connects, 1);

  // A factory that returns null leaves the controller with no view at all.
  QtPreferencesController orphan([] { return std::shared_ptr<PreferencesCoordinator>(); },
                                 {loop, appearance, store, "Right Ctrl", "Control_R"});
  orphan.show();
  EXPECT_EQ(orphan.view(), nullptr) << "no coordinator, no window";
}

TEST_F(PreferencesWindowTest, SectionsInTheFormsOrderFollowingTheSettings) {
  PreferencesView& view = form();
  std::vector<std::pair<int, std::string>> sections;
  for (QWidget* section : view.findChildren<QWidget*>()) {
    const std::string name = section->objectName().toStdString();
    // Section widgets are named "section <title>"; substr(8) strips that prefix, and sorting by y
    // gives the form's order.
    if (name.rfind("section ", 0) == 0) sections.emplace_back(section->y(), name.substr(8));
  }
  std::sort(sections.begin(), sections.end());
  std::vector<std::string> headers;
  for (const auto& entry : sections) headers.push_back(entry.second);
  EXPECT_EQ(headers, (std::vector<std::string>{"Model", "HUD", "Engine", "Microphone Input", "Trigger", "Dictionary",
                                               "Macros"}));

  // The active model follows a choice in the Model section at once.
  auto* picker = child<QComboBox>("modelPicker");
  // setCurrentIndex doesn't emit activated, which is what the form reacts to, so the test does
  // both.
  picker->setCurrentIndex(1);
  emit picker->activated(1);
  settle();
  EXPECT_EQ(child<QLabel>("activeModel")->text().toStdString(), "Whisper Small — balanced");
  // The second entry isn't installed, so choosing it starts its download, and the language picker
  // turns off.
  EXPECT_EQ(app->log, (std::vector<std::string>{"download ggml-small.en.bin"}));
  EXPECT_FALSE(child<QComboBox>("languagePicker")->isEnabled());

  // The clean-up targets exist only while clean-up is on.
  EXPECT_FALSE(child<QWidget>("cleanupTargets")->isVisible());
  child<QCheckBox>("cleanup")->click();
  settle();
  // Turning clean-up on reveals the targets once the loop and events have run.
  EXPECT_TRUE(child<QWidget>("cleanupTargets")->isVisible());

  // The progress bar follows the coordinator's download.
  app->setProgress(0.42);
  settle();
  EXPECT_EQ(child<QLabel>("statusCaption")->text().toStdString(), "Downloading whisper.cpp Small English (42%)");
}

TEST_F(PreferencesWindowTest, TheAccelerationSwitchIsUnavailableSaysWhyAndKeepsTheStoredValue) {
  // Both stored values are tried: the box is disabled yet shows what is stored, and a click
  // changes neither the box nor the saved setting.
  for (const bool stored : {true, false}) {
    app->record.useGPU = stored;
    app->record.save();
    auto* gpu = child<QCheckBox>("gpu");
    settle();
    EXPECT_FALSE(gpu->isEnabled()) << "this build computes on the processor";
    EXPECT_EQ(gpu->isChecked(), stored) << "it shows what is stored";
    auto* why = child<QLabel>("gpuUnavailable");
    ASSERT_NE(why, nullptr);
    EXPECT_TRUE(why->isVisible());
    EXPECT_EQ(why->text().toStdString(), "Not available in this build: speech is recognized on the processor.");
    gpu->click();  // a disabled box takes no click
    settle();
    EXPECT_EQ(gpu->isChecked(), stored);
    EXPECT_EQ(app->reloaded()->useGPU.get(), stored);
  }
}

// Long texts wrap and the model picker spans the form, so the form never
// grows past the window's width (where the scroll bar would hide its right
// edge) and every model's title is shown whole, whichever model is chosen.
TEST_F(PreferencesWindowTest, TheFormFitsTheWindowAndShowsEachModelsWholeTitle) {
  auto* picker = child<QComboBox>("modelPicker");
  ASSERT_NE(picker, nullptr);
  // For every model, the scrolled content must be no wider than the viewport, and the title must
  // fit in the combo's width less 24 pixels.
  for (int index = 0; index < picker->count(); ++index) {
    picker->setCurrentIndex(index);
    emit picker->activated(index);
    settle();
    for (int pass = 0; pass < 3; ++pass) QApplication::processEvents();
    QScrollArea* scroll = form().scrollArea();
    EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width()) << picker->currentText().toStdString();
    const int titleWidth = picker->fontMetrics().horizontalAdvance(picker->currentText());
    EXPECT_LT(titleWidth, picker->width() - 24) << picker->currentText().toStdString();
  }
}

TEST_F(PreferencesWindowTest, TheModelCardsSymbolsAreDrawn) {
  for (const char* name : {"bolt.fill", "globe", "character.book.closed", "exclamationmark.triangle.fill"}) {
    // Each symbol name must draw a non-empty picture at 14×14.
    EXPECT_FALSE(windowSymbol(name, {0, 0, 14, 14}, platform::Color::white()).isEmpty()) << name;
  }
}

TEST_F(PreferencesWindowTest, DevicesAreReadWhenTheFormShowsAndOnRefresh) {
  // The list is set before the form is built, so the picker reads it when shown: System Default
  // plus one device. The second device appears only after a refresh.
  input.deviceList = {{"usb", "USB Mic"}};
  auto* picker = child<QComboBox>("devicePicker");
  EXPECT_EQ(picker->count(), 2);
  EXPECT_EQ(picker->currentIndex(), 0) << "System Default";
  input.deviceList = {{"usb", "USB Mic"}, {"hdmi", "Monitor"}};
  child<QPushButton>("refreshDevices")->click();
  settle();
  ASSERT_EQ(picker->count(), 3);
  picker->setCurrentIndex(2);
  emit picker->activated(2);
  settle();
  EXPECT_EQ(app->reloaded()->inputDeviceUID.get(), "hdmi");
}

TEST_F(PreferencesWindowTest, RecordedKeysReachOnlyTheRecorder) {
  PreferencesView& view = form();
  auto* field = child<QLineEdit>("newTerm");
  field->setFocus();
  // With nothing recording, the key goes to the field as usual.
  press(field, Qt::Key_A, 38, 'a', "a");
  EXPECT_EQ(field->text(), "a") << "typing reaches the field while nothing records";

  EXPECT_FALSE(child<QLabel>("desktopShortcutWarning")->isVisible()) << "the default toggle is free everywhere";
  child<QPushButton>("toggleChange")->click();
  settle();
  EXPECT_EQ(child<QPushButton>("toggleChange")->text().toStdString(), "Press a key… (click to cancel)");
  EXPECT_GT(pixelsOf(child<QPushButton>("toggleChange"), reddish), 100) << "the recording row's button is red";
  EXPECT_EQ(pixelsOf(child<QPushButton>("holdChange"), reddish), 0);
  // Alt and Space are pressed, then released in reverse order. The recorder takes them all, the
  // field keeps "a", and the stored binding uses the option flag with "⌥Space" as its display
  // name, although the label reads "Alt+Space".
  press(field, Qt::Key_Alt, 64, 0xFFE9);
  press(field, Qt::Key_Space, 65, ' ', " ");
  release(field, Qt::Key_Space, 65, ' ');
  release(field, Qt::Key_Alt, 64, 0xFFE9);
  settle();
  EXPECT_EQ(field->text(), "a") << "no recorded key reached the field";
  EXPECT_EQ(app->reloaded()->toggleHotkey.get(), (HotkeyBinding{platform::keyflags::option, 49, "⌥Space"}));
  EXPECT_EQ(child<QLabel>("toggleShortcut")->text().toStdString(), "Alt+Space") << "shown as a PC keyboard labels it";
  EXPECT_TRUE(child<QLabel>("desktopShortcutWarning")->isVisible()) << "the desktop opens its window menu on it";

  // Right Ctrl alone stands for fn.
  child<QPushButton>("holdChange")->click();
  settle();
  press(field, Qt::Key_Control, 105, 0xFFE4);
  release(field, Qt::Key_Control, 105, 0xFFE4);
  // The lone modifier is checked only after the loop has advanced 250 ms.
  loop.advance(std::chrono::milliseconds(250));
  settle();
  EXPECT_EQ(app->reloaded()->holdHotkey.get(), (HotkeyBinding{platform::keyflags::fn, std::nullopt, "fn"}));
  EXPECT_EQ(child<QLabel>("holdShortcut")->text().toStdString(), "Right Ctrl");

  // Escape keeps the binding; then typing reaches the field again.
  child<QPushButton>("toggleChange")->click();
  settle();
  // Escape ends recording without changing the stored toggle, so the next letter reaches the field
  // again.
  press(field, Qt::Key_Escape, 9, 0xFF1B);
  settle();
  EXPECT_FALSE(model().trigger.recorder().isRecording());
  EXPECT_EQ(app->record.toggleHotkey->displayName, "⌥Space");
  press(field, Qt::Key_B, 56, 'b', "b");
  EXPECT_EQ(field->text(), "ab");

  // Closing the window while recording stops it and reloads the hotkeys.
  child<QPushButton>("toggleChange")->click();
  settle();
  // The log is cleared so that only the reload caused by hiding is seen.
  app->log.clear();
  // Hiding the view is enough to stop recording.
  view.hide();
  EXPECT_FALSE(model().trigger.recorder().isRecording());
  EXPECT_EQ(app->log, (std::vector<std::string>{"reload"}));
}

TEST_F(PreferencesWindowTest, WarningsAreOrangeErrorsRedAndTheInstalledModelGreen) {
  PreferencesView& view = form();
  // The Model section's status row: not downloaded (orange), then installed (green).
  EXPECT_GT(pixelsOf(child<QLabel>("statusCaption"), orangeish), 20);
  // Once the default model's file is installed and no download runs, the caption turns green and
  // no orange remains.
  app->installed.insert("parakeet-tdt-0.6b-v3");
  app->setProgress(std::nullopt);
  settle();
  EXPECT_GT(pixelsOf(child<QLabel>("statusCaption"), greenish), 20);
  EXPECT_EQ(pixelsOf(child<QLabel>("statusCaption"), orangeish), 0);

  // The clean-up targets: no apps (orange) and a choice naming no application (red).
  model().engine.setCleanupEnabled(true);
  model().cleanupTargets.setScope(CleanupTargets::Scope::onlyListed);
  chooser.applications.push_back(support / "Tool.desktop");
  child<QPushButton>("addApp")->click();
  settle();
  EXPECT_GT(pixelsOf(child<QLabel>("noAppsCaption"), orangeish), 20);
  auto* pickerError = child<QLabel>("pickerError");
  EXPECT_EQ(pickerError->text().toStdString(), "Tool.desktop has no bundle identifier, so it can't be matched.");
  EXPECT_GT(pixelsOf(pickerError, reddish), 20);

  // The Trigger section's warning and the Dictionary's notice.
  app->record.toggleHotkey = HotkeyBinding{platform::keyflags::fn, std::nullopt, "fn"};
  app->record.dictionary = std::vector<std::string>{"Alpha", "Beta"};
  app->setDropped({"Beta"});
  settle();
  EXPECT_GT(pixelsOf(child<QLabel>("bareModifierWarning"), orangeish), 20);
  EXPECT_GT(pixelsOf(child<QLabel>("droppedNotice"), orangeish), 20);
  EXPECT_GT(pixelsOf(child<QLabel>("notSent"), orangeish), 5);
  view.scrollToSection("Macros");
  QApplication::processEvents();
  // Scrolling to the last section shows the form's content is taller than the 540-pixel window.
  EXPECT_GT(view.scrollArea()->widget()->height(), 540) << "the form scrolls";
}

TEST_F(PreferencesWindowTest, AnImportThatFailsShowsTheAlertAndThePickerSnapsBack) {
  auto* picker = child<QComboBox>("indicatorPicker");
  const int live = picker->currentIndex();
  EXPECT_EQ(picker->currentText().toStdString(), "Live transcript");
  const int importEntry = picker->count() - 1;
  EXPECT_EQ(picker->itemText(importEntry).toStdString(), "Import your own…");

  // A nullopt from the chooser stands for a cancelled import: the picker returns to the live entry
  // and no alert opens.
  chooser.indicators.push_back(std::nullopt);
  picker->setCurrentIndex(importEntry);
  emit picker->activated(importEntry);
  settle();
  EXPECT_EQ(picker->currentIndex(), live) << "a cancelled import leaves the previous entry";
  EXPECT_EQ(form().importAlert(), nullptr);

  // A path with nothing importable raises the alert. Rejecting it clears the model's error, and
  // the picker returns to the live entry, which shows the text size picker rather than the size
  // picker.
  chooser.indicators.push_back(support / "nothing-here");
  picker->setCurrentIndex(importEntry);
  emit picker->activated(importEntry);
  settle();
  QMessageBox* alert = form().importAlert();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->text().toStdString(), "Couldn't import that indicator");
  EXPECT_EQ(alert->informativeText().toStdString(), "Choose a folder of PNG frames or a single animated GIF.");
  alert->reject();
  settle();
  EXPECT_EQ(model().hud.importErrorMessage(), std::nullopt);
  EXPECT_EQ(form().importAlert(), nullptr);
  EXPECT_EQ(picker->currentIndex(), live);
  EXPECT_TRUE(child<QWidget>("textSizePicker")->isVisible());
  EXPECT_FALSE(child<QWidget>("sizePicker")->isVisible());
}

TEST_F(PreferencesWindowTest, TheThrowRowCountsDownAndThrows) {
  auto* button = child<QPushButton>("tryThrow");
  EXPECT_TRUE(button->isVisible());
  EXPECT_EQ(button->text().toStdString(), "Try a throw");
  // A click starts a three-second countdown and disables the button. After 3 s on the loop, the
  // coordinator logs one throw and the button is enabled again.
  button->click();
  settle();
  EXPECT_EQ(button->text().toStdString(), "Throwing in 3…");
  EXPECT_FALSE(button->isEnabled());
  loop.advance(std::chrono::seconds(3));
  settle();
  EXPECT_EQ(app->log, (std::vector<std::string>{"tryThrow"}));
  EXPECT_TRUE(button->isEnabled());
  // Turning the throw option off hides the row and saves false.
  child<QCheckBox>("throwToggle")->click();
  settle();
  EXPECT_FALSE(button->isVisible());
  EXPECT_FALSE(app->reloaded()->throwAnimation.get());
}

}  // namespace
}  // namespace tolvane::test

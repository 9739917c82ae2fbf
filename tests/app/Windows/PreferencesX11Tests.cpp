// The preferences' shortcut recorder on a private Xvfb: keys pressed through
// XTEST (xdotool) reach the real window, are named as the global key tap
// names them and stored, never reach the form's text field, and the hotkey
// manager rebuilt from the stored shortcut fires on it.

#include "app/Core/HotkeyManager.h"
#include "app/Overlays/CustomIndicatorStore.h"
#include "app/Windows/PreferencesModel.h"
#include "app/Windows/PreferencesView.h"
#include "platform/core/VirtualMainLoop.h"
#include "platform/keys/KeyEvent.h"
#include "platform/keys/VirtualKeyCodes.h"
#include "platform/keys/X11KeyEventTaps.h"
#include "tests/app/Windows/ScriptedFileChooser.h"
#include "tests/app/Windows/ScriptedPreferencesCoordinator.h"
#include "tests/support/TimeLimit.h"
#include "tests/support/XvfbWithQt.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace tolvane::test {
namespace {

using namespace std::chrono_literals;
namespace flags = platform::keyflags;

// The Right Ctrl key by key code of Xvfb's built-in map.
const std::string rightCtrl = "105";

// One Xvfb server is shared by the whole suite through the static xvfb_, while every test builds
// its own key taps, hotkey manager, model and view and tears them down again.
class PreferencesX11Test : public testing::Test {
protected:
  // The server is started once for all tests, so each test pays only for its own window;
  // TearDownTestSuite deletes it and clears the pointer.
  static void SetUpTestSuite() { xvfb_ = new XvfbWithQt("PreferencesX11Tests", XvfbWithQt::InputMethod::none); }

  static void TearDownTestSuite() {
    delete xvfb_;
    xvfb_ = nullptr;
  }

  void SetUp() override {
    // A server that failed to start or a missing xdotool skips the test with the reason rather
    // than failing it, since neither says anything about the recorder.
    if (!xvfb_->running()) GTEST_SKIP() << xvfb_->problem();
    if (XvfbServer::findProgram("xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
    // The taps listen on the Xvfb display and post to the virtual loop, so keys sent with xdotool
    // reach both the recorder and any hotkey manager built on these taps.
    taps = std::make_unique<platform::X11KeyEventTaps>(loop, platform::X11KeyEventTaps::Options{xvfb_->display()});
    // The coordinator's hotkey commands, as AppState has them.
    app.onPause = [this] {
      // Stopping the manager while a shortcut is recorded keeps the keys being recorded from also
      // counting as presses in begins.
      if (manager) manager->stop();
    };
    app.onReload = [this] {
      if (manager) manager->stop();
      // The new manager is built from the record's current hold and toggle bindings, so a shortcut
      // just stored is the one it listens for; the old manager is stopped first so only one
      // listens on the taps.
      manager = std::make_unique<HotkeyManager>(app.record.holdHotkey.get(), app.record.toggleHotkey.get(), *taps);
      manager->onPress = [this] { ++begins; };
      manager->start();
    };
    // The work runner calls each job at once on the calling thread, so anything the model hands it
    // has finished before the call returns.
    model = std::make_unique<PreferencesModel>(PreferencesModel::Services{
        app, loop, chooser, store, [](std::function<void()> work) { work(); }, "Right Ctrl"});
    view = std::make_unique<PreferencesView>(*model, "Control_R");
    view->show();
    view->activateWindow();
    // The field must really hold focus: the checks that it stays empty after a recorded key only
    // mean something if XTEST keys could have reached it.
    field = view->findChild<QLineEdit*>("newTerm");
    field->setFocus();
    ASSERT_TRUE(runUntil([&] { return view->isActiveWindow() && field->hasFocus(); })) << "no keyboard focus";
  }

  void TearDown() override {
    // The view is built over *model, so it is destroyed before the model; the manager goes before
    // the taps member it was given.
    view.reset();
    model.reset();
    manager.reset();
  }

  // Runs Qt's and the coordinator's loops until `done` or a generous limit.
  bool runUntil(const std::function<bool()>& done) {
    // The limit comes from timeLimit, and the loop also ends as soon as done() holds.
    const auto limit = std::chrono::steady_clock::now() + timeLimit(10s);
    while (!done() && std::chrono::steady_clock::now() < limit) {
      QApplication::processEvents(QEventLoop::AllEvents, 10);
      // Both loops are pumped on each pass: Qt delivers the X events to the window, and the
      // virtual loop runs whatever the taps and the recorder queued on it.
      loop.runUntilIdle();
    }
    // done() is asked once more, so a condition met on the last pass still counts as success.
    return done();
  }

  void xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    ASSERT_EQ(xvfb_->run(args), 0);
  }

  void change(const char* button) {
    view->findChild<QPushButton*>(button)->click();
    ASSERT_TRUE(model->trigger.recorder().isRecording());
  }

  static inline XvfbWithQt* xvfb_ = nullptr;
  platform::VirtualMainLoop loop;
  ScriptedPreferencesCoordinator app;
  ScriptedFileChooser chooser;
  // support is declared before store, and members are built in declaration order, so its path
  // exists when store is built from it.
  TemporaryFolder support;
  CustomIndicatorStore store{support.path()};
  std::unique_ptr<platform::X11KeyEventTaps> taps;
  std::unique_ptr<HotkeyManager> manager;
  int begins = 0;
  std::unique_ptr<PreferencesModel> model;
  std::unique_ptr<PreferencesView> view;
  QLineEdit* field = nullptr;
};

// Alt is stored as the option flag and Space as its key, and the manager rebuilt by the reload
// hook must then fire on the same key press.
TEST_F(PreferencesX11Test, AltSpaceIsRecordedIntoTheToggleAndTheReloadedManagerFiresOnIt) {
  app.record.toggleHotkey = HotkeyBinding{flags::command, platform::virtualkey::k, "⌘K"};
  change("toggleChange");
  xdotool({"key", "alt+space"});
  ASSERT_TRUE(runUntil([&] { return !model->trigger.recorder().isRecording(); }));
  EXPECT_EQ(app.reloaded()->toggleHotkey.get(),
            (HotkeyBinding{flags::option, platform::virtualkey::space, "⌥Space"}));
  EXPECT_EQ(field->text(), "") << "no recorded key reached the field";
  // The manager exists only if onReload ran, which shows that storing the shortcut reloaded the
  // hotkeys.
  ASSERT_TRUE(manager && manager->isListening()) << "the hotkeys were reloaded";

  xdotool({"key", "alt+space"});
  // begins counts onPress calls, so reaching 1 shows the reloaded toggle binding matched the
  // second Alt+Space.
  EXPECT_TRUE(runUntil([&] { return begins == 1; })) << "the new toggle shortcut starts a dictation";
}

TEST_F(PreferencesX11Test, RightCtrlAloneBecomesTheFnKeyAfterAQuarterSecond) {
  app.record.holdHotkey = HotkeyBinding{flags::option, std::nullopt, "⌥"};
  change("holdChange");
  xdotool({"keydown", rightCtrl, "keyup", rightCtrl});
  // Qt is pumped only until the release leaves a commit pending; from then on, time passes only
  // through loop.advance.
  ASSERT_TRUE(runUntil([&] { return model->trigger.recorder().commitPending(); }));
  loop.advance(249ms);
  EXPECT_TRUE(model->trigger.recorder().isRecording());
  // 249 ms keeps recording and 1 ms more commits, so the quarter second counts from the release on
  // the virtual clock.
  loop.advance(1ms);
  EXPECT_FALSE(model->trigger.recorder().isRecording());
  // Right Ctrl pressed alone is stored as a bare fn binding with no key, the name the model was
  // given for the fn key.
  EXPECT_EQ(app.reloaded()->holdHotkey.get(), (HotkeyBinding{flags::fn, std::nullopt, "fn"}));
  EXPECT_EQ(field->text(), "");
}

TEST_F(PreferencesX11Test, EscapeKeepsTheBindingAndTypingReachesTheFieldAfterwards) {
  change("toggleChange");
  xdotool({"key", "Escape"});
  ASSERT_TRUE(runUntil([&] { return !model->trigger.recorder().isRecording(); }));
  // Nothing was set before the change, so the record still holding the default toggle shows the
  // Escape was not stored.
  EXPECT_EQ(app.record.toggleHotkey.get(), HotkeyBinding::defaultToggle());
  xdotool({"type", "ok"});
  // Typed letters arriving in the field show the recorder lets keys through again once recording
  // has ended.
  EXPECT_TRUE(runUntil([&] { return field->text() == "ok"; })) << field->text().toStdString();
}

}  // namespace
}  // namespace tolvane::test

// A dictation whose text is ready while a menu holds the keyboard, on a
// private Xvfb with the real XTEST typing: a window manager's window menu or
// a launcher popup grabs the keyboard as it opens, and every letter typed
// then would be one of its commands (move, resize, close). The text is kept
// for the retry and the failure notice says why, and nothing reaches the menu
// or the window beneath it.

#include "platform/textinput/X11TextInput.h"
#include "tests/app/Core/AppStateFixture.h"
#include "tests/support/TimeLimit.h"
#include "tests/support/XvfbWithQt.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>

namespace tolvane::test {
namespace {

class AppStateMenuGrabX11Test : public AppStateTest {
protected:
  static void SetUpTestSuite() {
    xvfb_ = new XvfbWithQt("AppStateMenuGrabX11Tests", XvfbWithQt::InputMethod::none);
  }
  static void TearDownTestSuite() {
    delete xvfb_;
    xvfb_ = nullptr;
  }
  void SetUp() override {
    if (!xvfb_->running()) GTEST_SKIP() << xvfb_->problem();
  }

  static bool runUntil(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + timeLimit(10s);
    while (!done() && std::chrono::steady_clock::now() < limit) {
      QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return done();
  }

  // The fixture's coordinator, typing through XTEST on the private display.
  void startTypingForReal(platform::TextInput& typing) {
    const AppState::Services scripted = services();
    app = AppState::create(AppState::Services{
        scripted.mainLoop, scripted.settings, scripted.output, scripted.permissions, scripted.audioInput,
        scripted.folders, scripted.recognition, scripted.models, scripted.cleanup, typing, scripted.keyTaps,
        scripted.workspace, scripted.recordings, scripted.relocation, scripted.relocationHost,
        scripted.userInterface});
    loop.runUntilIdle();
    loop.advance(3s);
    log.clear();
  }

  static inline XvfbWithQt* xvfb_ = nullptr;
};

TEST_F(AppStateMenuGrabX11Test, AMenuHoldingTheKeyboardKeepsTheTextAndShowsTheNotice) {
  platform::X11TextInput typing(loop, xvfb_->display());
  startTypingForReal(typing);

  QLineEdit editor;
  editor.resize(600, 40);
  editor.show();
  editor.activateWindow();
  editor.setFocus();
  ASSERT_TRUE(runUntil([&] { return editor.isActiveWindow() && editor.hasFocus(); })) << "no keyboard focus";

  press();
  speak(tone(1.0));
  release();
  // The window menu opens (the toggle key's press reached the desktop too).
  QMenu menu;
  menu.addAction("Move");
  menu.addAction("Resize");
  menu.addAction("Close");
  menu.popup(QPoint(20, 20));
  ASSERT_TRUE(runUntil([&] { return typing.isSecureInputEnabled(); })) << "the menu holds no keyboard grab";

  loop.advance(10s);
  EXPECT_EQ(*app->state(), EngineState::error(AppState::secureInputMessage));
  EXPECT_EQ(*app->lastTranscript, "hello world");
  EXPECT_NE(std::find(log.begin(), log.end(), std::string("toast ") + AppState::secureInputMessage), log.end());
  // Whatever would have been typed has arrived after a moment.
  const auto moment = std::chrono::steady_clock::now() + 500ms;
  runUntil([&] { return std::chrono::steady_clock::now() > moment; });
  EXPECT_TRUE(menu.isVisible()) << "no letter reached the menu as a command";
  EXPECT_EQ(editor.text(), "");

  // Once the menu is gone, the retry types the kept text where the user is.
  menu.close();
  ASSERT_TRUE(runUntil([&] { return !typing.isSecureInputEnabled(); }));
  editor.activateWindow();
  editor.setFocus();
  ASSERT_TRUE(runUntil([&] { return editor.hasFocus(); }));
  app->retryLastDictation();
  loop.advance(1s);
  EXPECT_TRUE(runUntil([&] { return editor.text() == "hello world"; })) << editor.text().toStdString();
}

}  // namespace
}  // namespace tolvane::test

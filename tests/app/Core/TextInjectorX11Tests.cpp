// The text injector over XTEST typing into a real X client of our own (a Qt
// line edit on a private Xvfb) that must read the text back exactly.

#include "app/Core/TextInjector.h"

#include "platform/core/VirtualMainLoop.h"
#include "platform/textinput/X11TextInput.h"
#include "tests/support/TimeLimit.h"
#include "tests/support/XvfbWithQt.h"

#include <QApplication>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace tolvane {
namespace {

using namespace std::chrono_literals;

class TextInjectorX11Test : public testing::Test {
protected:
  static void SetUpTestSuite() {
    xvfb_ = new test::XvfbWithQt("TextInjectorX11Tests", test::XvfbWithQt::InputMethod::none);
  }

  static void TearDownTestSuite() {
    delete xvfb_;
    xvfb_ = nullptr;
  }

  void SetUp() override {
    if (!xvfb_->running()) GTEST_SKIP() << xvfb_->problem();
  }

  // Runs Qt's loop until `done` or a generous safety limit; returns done().
  static bool runUntil(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + tolvane::test::timeLimit(10s);
    while (!done() && std::chrono::steady_clock::now() < limit) {
      QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return done();
  }

  // A line edit holding the keyboard focus of the display.
  static void focus(QLineEdit& edit) {
    edit.resize(600, 40);
    edit.show();
    edit.activateWindow();
    edit.setFocus();
    ASSERT_TRUE(runUntil([&] { return edit.isActiveWindow() && edit.hasFocus(); })) << "no keyboard focus";
  }

  static inline test::XvfbWithQt* xvfb_ = nullptr;
  platform::VirtualMainLoop loop;
};

TEST_F(TextInjectorX11Test, TypesAnyUnicodeTextIntoARealClient) {
  QLineEdit edit;
  focus(edit);
  platform::X11TextInput input(loop, xvfb_->display());
  ASSERT_TRUE(input.isConnected());
  const std::string text = "Grüße, 🙂 東京 ✓";
  TextInjector(input).insert(text);
  const QString expected = QString::fromUtf8(text.c_str());
  runUntil([&] { return edit.text() == expected; });
  EXPECT_EQ(edit.text().toStdString(), text);
}

TEST_F(TextInjectorX11Test, LongTextAcrossManyChunksArrivesInOrder) {
  QLineEdit edit;
  focus(edit);
  platform::X11TextInput input(loop, xvfb_->display());
  // 60 UTF-16 units with pairs split between chunks, letters repeated and new.
  const std::string text = "The quick brown fox 🦊 jumps over the lazy dog 🐕 — déjà vu, Straße!";
  TextInjector(input).insert(text);
  const QString expected = QString::fromUtf8(text.c_str());
  runUntil([&] { return edit.text() == expected; });
  EXPECT_EQ(edit.text().toStdString(), text);
}

TEST_F(TextInjectorX11Test, MoreDistinctCharactersThanSpareKeyCodesStillArriveExactly) {
  QLineEdit edit;
  focus(edit);
  platform::X11TextInput input(loop, xvfb_->display());
  const std::string text = "東京都の天気は晴れ、気温は二十五度です。明日も良い一日になりますように。雪が降る北海道";
  ASSERT_GT(QString::fromUtf8(text.c_str()).size(), input.spareKeycodeCount());
  // The application runs while the text is typed, as another program would:
  // key codes are borrowed anew while it reads the earlier ones.
  bool done = false;
  std::thread typist([&] {
    TextInjector(input).insert(text);
    loop.post([&] { done = true; });
  });
  const QString expected = QString::fromUtf8(text.c_str());
  runUntil([&] {
    loop.runUntilIdle();
    return done && edit.text() == expected;
  });
  typist.join();
  EXPECT_EQ(edit.text().toStdString(), text);
}

TEST_F(TextInjectorX11Test, LineFeedTypesReturn) {
  QLineEdit edit;
  int returns = 0;
  QObject::connect(&edit, &QLineEdit::returnPressed, [&] { ++returns; });
  focus(edit);
  platform::X11TextInput input(loop, xvfb_->display());
  TextInjector(input).insert("a\nb");
  runUntil([&] { return edit.text() == "ab"; });
  EXPECT_EQ(edit.text().toStdString(), "ab");
  EXPECT_EQ(returns, 1);
}

TEST_F(TextInjectorX11Test, BorrowedKeyCodesAreGivenBackAfterTheDelay) {
  QLineEdit edit;
  focus(edit);
  platform::X11TextInput input(loop, xvfb_->display());
  const int spare = input.spareKeycodeCount();
  ASSERT_GT(spare, 10);
  TextInjector injector(input);
  injector.insert("äöü");
  runUntil([&] { return edit.text() == "äöü"; });
  EXPECT_EQ(input.spareKeycodeCount(), spare - 3);
  loop.advance(platform::X11TextInput::restoreDelay - 1ms);
  EXPECT_EQ(input.spareKeycodeCount(), spare - 3);
  // From the delay on, each key code goes back once the line edit has read
  // its keys (its answer to the ping after the last one may still be on the way).
  loop.advance(1ms);
  runUntil([&] {
    if (input.spareKeycodeCount() == spare) return true;
    loop.advance(platform::X11TextInput::restoreDelay);
    return false;
  });
  EXPECT_EQ(input.spareKeycodeCount(), spare);

  injector.insert("ß");  // typing again after the restore borrows afresh
  runUntil([&] { return edit.text() == "äöüß"; });
  EXPECT_EQ(edit.text().toStdString(), "äöüß");
  {
    platform::X11TextInput other(loop, xvfb_->display());
  }
  EXPECT_EQ(input.spareKeycodeCount(), spare - 1);
}

TEST_F(TextInjectorX11Test, KeyboardGrabOfAnotherClientIsSecureInput) {
  platform::X11TextInput input(loop, xvfb_->display());
  TextInjector injector(input);
  EXPECT_FALSE(injector.isSecureInputEnabled());
  QLineEdit prompt;
  focus(prompt);
  prompt.grabKeyboard();
  ASSERT_TRUE(runUntil([&] { return injector.isSecureInputEnabled(); }));
  prompt.releaseKeyboard();
  EXPECT_TRUE(runUntil([&] { return !injector.isSecureInputEnabled(); }));
}

}  // namespace
}  // namespace tolvane

// Typing over XTEST into a slow X client of our own on a private Xvfb: the
// client turns each key code into a character only when it gets to the
// event, as a busy application does, so a key code remapped too early would
// show the wrong character.

#include "platform/textinput/X11TextInput.h"

#include "platform/core/VirtualMainLoop.h"
#include "platform/log/SystemLog.h"
#include "tests/support/XvfbServer.h"

#include <gtest/gtest.h>

// After GoogleTest: Xlib defines None as a macro.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "platform/textinput/X11ReadReceipts.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <thread>

namespace platform {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The character a keysym stands for, or U+FFFD.
char32_t characterOf(KeySym keysym) {
  if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF)) return static_cast<char32_t>(keysym);
  if (keysym >= 0x01000100 && keysym <= 0x0110FFFF) return static_cast<char32_t>(keysym - 0x01000000);
  return 0xFFFD;
}

// A window of its own that holds the keyboard focus and reads its events on
// a thread of its own, slowly.
class SlowReader {
public:
  enum class Pace { pauseBeforeEachKey, readInBursts, hung };

  SlowReader(const std::string& display, bool answersPings, Pace pace, std::size_t expected)
      : pace_(pace), expected_(expected) {
    display_ = XOpenDisplay(display.c_str());
    if (display_ == nullptr) return;
    const Window root = DefaultRootWindow(display_);
    window_ = XCreateSimpleWindow(display_, root, 0, 0, 300, 60, 0, 0, 0);
    XSelectInput(display_, window_, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
    if (answersPings) {
      Atom ping = XInternAtom(display_, "_NET_WM_PING", False);
      XSetWMProtocols(display_, window_, &ping, 1);
    }
    XMapWindow(display_, window_);
    XEvent event;
    do XNextEvent(display_, &event);
    while (event.type != MapNotify);
    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    XSync(display_, False);
    if (pace_ != Pace::hung) thread_ = std::thread([this] { read(); });
  }

  ~SlowReader() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (display_ != nullptr) XCloseDisplay(display_);
  }

  bool ready() const { return display_ != nullptr; }

  // Waits until every expected character came or `limit` passed.
  std::u32string received(Clock::duration limit) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
      {
        std::lock_guard lock(mutex_);
        if (text_.size() >= expected_) break;
      }
      std::this_thread::sleep_for(20ms);
    }
    std::lock_guard lock(mutex_);
    return text_;
  }

  int pingsAnswered() const { return pings_; }
  Window window() const { return window_; }

private:
  void read() {
    std::mt19937 random(66);
    std::uniform_int_distribution<int> pause(300, 1500);
    while (!stop_) {
      if (pace_ == Pace::readInBursts) std::this_thread::sleep_for(400ms);
      while (!stop_ && XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == MappingNotify) {
          XRefreshKeyboardMapping(&event.xmapping);
        } else if (event.type == KeyPress) {
          // Busy elsewhere between taking the event and looking at it.
          if (pace_ == Pace::pauseBeforeEachKey) std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
          char bytes[32];
          KeySym keysym = NoSymbol;
          XLookupString(&event.xkey, bytes, sizeof bytes, &keysym, nullptr);
          std::lock_guard lock(mutex_);
          text_.push_back(characterOf(keysym));
        } else if (event.type == ClientMessage) {
          XEvent answer = event;
          answer.xclient.window = DefaultRootWindow(display_);
          XSendEvent(display_, answer.xclient.window, False, SubstructureNotifyMask | SubstructureRedirectMask, &answer);
          XFlush(display_);
          ++pings_;
        }
      }
      if (pace_ == Pace::pauseBeforeEachKey) std::this_thread::sleep_for(5ms);
    }
  }

  Display* display_ = nullptr;
  Window window_ = None;
  Pace pace_;
  std::size_t expected_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int> pings_{0};
  std::mutex mutex_;
  std::u32string text_;
};

// What a window manager's own pings bring back: answers on the root window
// for the same window, with timestamps that could be our pings' numbers.
class ForeignPingAnswers {
public:
  ForeignPingAnswers(const std::string& display, Window about) {
    display_ = XOpenDisplay(display.c_str());
    if (display_ == nullptr) return;
    thread_ = std::thread([this, about] {
      const Window root = DefaultRootWindow(display_);
      XEvent answer{};
      answer.xclient.type = ClientMessage;
      answer.xclient.window = root;
      answer.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
      answer.xclient.format = 32;
      answer.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "_NET_WM_PING", False));
      answer.xclient.data.l[2] = static_cast<long>(about);
      for (long timestamp = 1; !stop_; ++timestamp) {
        answer.xclient.data.l[1] = timestamp;
        XSendEvent(display_, root, False, SubstructureNotifyMask | SubstructureRedirectMask, &answer);
        XFlush(display_);
        std::this_thread::sleep_for(50ms);
      }
    });
  }

  ~ForeignPingAnswers() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (display_ != nullptr) XCloseDisplay(display_);
  }

private:
  Display* display_ = nullptr;
  std::thread thread_;
  std::atomic<bool> stop_{false};
};

class X11TextInputTest : public testing::Test {
protected:
  static void SetUpTestSuite() { XInitThreads(); }

  void SetUp() override {
    if (!xvfb.running()) GTEST_SKIP() << xvfb.problem();
    // Held open for the whole test: the server resets its keyboard map when
    // its last client leaves.
    display = XOpenDisplay(xvfb.display().c_str());
    ASSERT_NE(display, nullptr);
  }

  void TearDown() override {
    if (display != nullptr) XCloseDisplay(display);
  }

  // Maps all but `spare` of the server's empty key codes to a placeholder,
  // so a short text already needs more key codes than there are.
  void leaveSpareKeycodes(int spare) {
    int first = 0, last = 0, perKeycode = 0;
    XDisplayKeycodes(display, &first, &last);
    KeySym* syms = XGetKeyboardMapping(display, static_cast<KeyCode>(first), last - first + 1, &perKeycode);
    ASSERT_NE(syms, nullptr);
    int left = 0;
    for (int keycode = first; keycode <= last; ++keycode) {
      const KeySym* row = syms + static_cast<std::ptrdiff_t>(keycode - first) * perKeycode;
      if (!std::all_of(row, row + perKeycode, [](KeySym sym) { return sym == NoSymbol; })) continue;
      if (left++ < spare) continue;
      KeySym placeholder[2] = {XK_F35, XK_F35};
      XChangeKeyboardMapping(display, keycode, 2, placeholder, 1);
    }
    XFree(syms);
    XSync(display, False);
  }

  // Posts `text` in chunks of 16 UTF-16 units, as the text injector does.
  static void type(X11TextInput& input, std::u16string_view text) {
    for (std::size_t start = 0; start < text.size(); start += 16) ASSERT_TRUE(input.postUnicodeString(text.substr(start, 16)));
  }

  // Lets the restore timer run until the borrowed key codes are back, as
  // the application's last answers arrive.
  void advanceUntilSpare(X11TextInput& input, int spare) {
    for (int tries = 0; tries < 200 && input.spareKeycodeCount() != spare; ++tries) {
      std::this_thread::sleep_for(10ms);
      loop.advance(X11TextInput::restoreDelay);
    }
  }

  tolvane::test::XvfbServer xvfb;
  Display* display = nullptr;
  VirtualMainLoop loop;
};

TEST_F(X11TextInputTest, ClientPausingBeforeEachKeyReceivesMoreDistinctCharactersThanSpareKeyCodesExactly) {
  leaveSpareKeycodes(3);
  // 15 characters, 9 of them distinct and none on the keyboard: key codes
  // are borrowed anew while the reader is seconds behind the typing.
  const std::u16string text = u"明るい海の明日、山の海は明るい";
  const std::u32string expected = U"明るい海の明日、山の海は明るい";
  SlowReader reader(xvfb.display(), true, SlowReader::Pace::pauseBeforeEachKey, expected.size());
  ASSERT_TRUE(reader.ready());
  // Answers to pings that are not ours prove nothing about our keys.
  ForeignPingAnswers windowManager(xvfb.display(), reader.window());
  X11TextInput input(loop, xvfb.display());
  ASSERT_EQ(input.spareKeycodeCount(), 3);

  type(input, text);
  EXPECT_EQ(reader.received(40s), expected);
  EXPECT_GT(reader.pingsAnswered(), 0);

  // Given back not before the delay, and once read.
  loop.advance(X11TextInput::restoreDelay - 1ms);
  EXPECT_EQ(input.spareKeycodeCount(), 0);
  loop.advance(1ms);
  advanceUntilSpare(input, 3);
  EXPECT_EQ(input.spareKeycodeCount(), 3);
}

TEST_F(X11TextInputTest, ClientThatAnswersNoPingsAndLagsLessThanTheGraceReceivesTheTextExactly) {
  leaveSpareKeycodes(4);
  const std::u16string text = u"äöüßéèêñçå äöü éè";
  const std::u32string expected = U"äöüßéèêñçå äöü éè";
  SlowReader reader(xvfb.display(), false, SlowReader::Pace::readInBursts, expected.size());
  ASSERT_TRUE(reader.ready());
  X11TextInput input(loop, xvfb.display());
  ASSERT_EQ(input.spareKeycodeCount(), 4);

  const auto start = Clock::now();
  type(input, text);
  // Every key code carried a character of its own until 2 s after its key.
  EXPECT_GE(Clock::now() - start, 2s);
  EXPECT_EQ(reader.received(20s), expected);
  EXPECT_EQ(reader.pingsAnswered(), 0);
}

TEST_F(X11TextInputTest, ApplicationThatStopsAnsweringHoldsTypingBackOnlyForTheAnswerLimit) {
  const auto log = std::make_shared<CapturingLogSink>();
  setSystemLog(log);
  leaveSpareKeycodes(2);
  // Its window answers pings, but it reads nothing any more.
  SlowReader reader(xvfb.display(), true, SlowReader::Pace::hung, 0);
  ASSERT_TRUE(reader.ready());
  X11TextInput input(loop, xvfb.display());

  const auto start = Clock::now();
  type(input, u"äöüäöü");
  const auto took = Clock::now() - start;
  EXPECT_GE(took, X11ReadReceipts::answerLimit);
  EXPECT_LT(took, X11ReadReceipts::answerLimit + 3 * X11ReadReceipts::grace);
  EXPECT_TRUE(log->contains("has not answered for 10 s"));
  setSystemLog(nullptr);
}

}  // namespace
}  // namespace platform

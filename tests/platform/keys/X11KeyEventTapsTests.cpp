// The X11 key tap against a private Xvfb, with key presses synthesized
// through XTEST by xdotool.

#include "platform/core/Environment.h"
#include "platform/core/VirtualMainLoop.h"
#include "platform/keys/VirtualKeyCodes.h"
#include "platform/keys/X11KeyEventTaps.h"
#include "tests/support/TimeLimit.h"
#include "tests/support/XvfbServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace platform {

void PrintTo(const KeyEvent& event, std::ostream* out) {
  *out << "{" << static_cast<std::uint32_t>(event.type) << ", " << event.keyCode << ", 0x" << std::hex << event.flags
       << std::dec << "}";
}

namespace {

using namespace std::chrono_literals;
namespace vk = virtualkey;

class X11KeyEventTapsTest : public testing::Test {
protected:
  void SetUp() override {
    if (!xvfb.running()) GTEST_SKIP() << xvfb.problem();
    if (tolvane::test::XvfbServer::findProgram("xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
  }

  std::unique_ptr<KeyEventTap> makeTap(const std::string& fnKey = X11KeyEventTaps::defaultFnKey) {
    taps = std::make_unique<X11KeyEventTaps>(loop, X11KeyEventTaps::Options{xvfb.display(), fnKey});
    auto tap = taps->createTap([this](const KeyEvent& event) { events.push_back(event); });
    if (tap) tap->setEnabled(true);
    return tap;
  }

  void xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    ASSERT_EQ(xvfb.run(args), 0);
  }

  // The events arrive from the recording thread through the loop; waits (with
  // a generous limit) until `count` have been delivered.
  std::vector<KeyEvent> waitForEvents(std::size_t count) {
    const auto limit = std::chrono::steady_clock::now() + tolvane::test::timeLimit(10s);
    while (events.size() < count && std::chrono::steady_clock::now() < limit) {
      loop.runUntilIdle();
      std::this_thread::sleep_for(5ms);
    }
    return std::exchange(events, {});
  }

  tolvane::test::XvfbServer xvfb;
  VirtualMainLoop loop;
  std::unique_ptr<X11KeyEventTaps> taps;
  std::vector<KeyEvent> events;
};

using Events = std::vector<KeyEvent>;

// xdotool presses the left-hand modifier as well when asked for a right-hand
// modifier keysym; by key code it presses that key alone. These are the key
// codes of Xvfb's built-in keyboard map (evdev rules).
const std::string rightControlKeycode = "105";
const std::string rightSuperKeycode = "134";
constexpr auto down = KeyEventType::keyDown;
constexpr auto up = KeyEventType::keyUp;
constexpr auto flags = KeyEventType::flagsChanged;

TEST_F(X11KeyEventTapsTest, KeysAndModifiersArriveAsVirtualCodesAndFlags) {
  auto tap = makeTap();
  ASSERT_TRUE(tap);
  xdotool({"keydown", "Shift_L", "key", "a", "keyup", "Shift_L"});
  EXPECT_EQ(waitForEvents(4), (Events{{flags, vk::shift, keyflags::shift},
                                      {down, vk::a, keyflags::shift},
                                      {up, vk::a, keyflags::shift},
                                      {flags, vk::shift, 0}}));
  // (Control-Alt with a function key switches consoles inside the server, which
  // swallows that key; a letter goes through.)
  xdotool({"keydown", "Control_L", "keydown", "Alt_L", "keydown", "Super_L", "key", "k", "keyup", "Super_L",
           "keyup", "Alt_L", "keyup", "Control_L"});
  const auto all = keyflags::control | keyflags::option | keyflags::command;
  EXPECT_EQ(waitForEvents(8), (Events{{flags, vk::control, keyflags::control},
                                      {flags, vk::option, keyflags::control | keyflags::option},
                                      {flags, vk::command, all},
                                      {down, vk::k, all},
                                      {up, vk::k, all},
                                      {flags, vk::command, keyflags::control | keyflags::option},
                                      {flags, vk::option, keyflags::control},
                                      {flags, vk::control, 0}}));
}

TEST_F(X11KeyEventTapsTest, CapsLockIsReportedWhileLocked) {
  auto tap = makeTap();
  ASSERT_TRUE(tap);
  xdotool({"key", "Caps_Lock", "key", "a", "key", "Caps_Lock"});
  EXPECT_EQ(waitForEvents(4), (Events{{flags, vk::capsLock, keyflags::capsLock},
                                      {down, vk::a, keyflags::capsLock},
                                      {up, vk::a, keyflags::capsLock},
                                      {flags, vk::capsLock, 0}}));
}

TEST_F(X11KeyEventTapsTest, RightControlStandsForFnByDefault) {
  auto tap = makeTap();
  ASSERT_TRUE(tap);
  xdotool({"keydown", rightControlKeycode, "key", "space", "keyup", rightControlKeycode});
  EXPECT_EQ(waitForEvents(4), (Events{{flags, vk::function, keyflags::fn},
                                      {down, vk::space, keyflags::fn},
                                      {up, vk::space, keyflags::fn},
                                      {flags, vk::function, 0}}));
}

TEST_F(X11KeyEventTapsTest, FnKeyIsConfigurable) {
  MapEnvironment environment;
  environment.set(X11KeyEventTaps::fnKeyVariable, "Super_R");
  EXPECT_EQ(X11KeyEventTaps::Options::fromEnvironment(environment).fnKey, "Super_R");
  EXPECT_EQ(X11KeyEventTaps::Options::fromEnvironment(MapEnvironment()).fnKey, "Control_R");
  auto tap = makeTap("Super_R");
  ASSERT_TRUE(tap);
  xdotool({"keydown", rightSuperKeycode, "keyup", rightSuperKeycode, "keydown", rightControlKeycode, "keyup",
           rightControlKeycode});
  EXPECT_EQ(waitForEvents(4), (Events{{flags, vk::function, keyflags::fn},
                                      {flags, vk::function, 0},
                                      {flags, vk::rightControl, keyflags::control},
                                      {flags, vk::rightControl, 0}}));
}

TEST_F(X11KeyEventTapsTest, AutoRepeatGivesKeyDownsWithoutKeyUps) {
  auto tap = makeTap();
  ASSERT_TRUE(tap);
  // Held past the server's repeat delay (660 ms), the key repeats: further
  // presses, and one release at the end.
  xdotool({"keydown", "F5", "sleep", "1.2", "keyup", "F5", "key", "x"});
  const auto limit = std::chrono::steady_clock::now() + tolvane::test::timeLimit(10s);
  while ((events.empty() || events.back() != KeyEvent{up, vk::x, 0}) && std::chrono::steady_clock::now() < limit) {
    loop.runUntilIdle();
    std::this_thread::sleep_for(5ms);
  }
  const auto all = std::exchange(events, {});
  ASSERT_GE(all.size(), 5u);
  const auto f5Downs = std::count(all.begin(), all.end(), KeyEvent{down, vk::f5, 0});
  EXPECT_GE(f5Downs, 2) << "the server did not repeat the key";
  EXPECT_EQ(std::count(all.begin(), all.end(), KeyEvent{up, vk::f5, 0}), 1);
  EXPECT_EQ(all[static_cast<std::size_t>(f5Downs)], (KeyEvent{up, vk::f5, 0}));  // every down before the one up
}

TEST_F(X11KeyEventTapsTest, DisabledOrDestroyedTapDeliversNothing) {
  auto tap = makeTap();
  ASSERT_TRUE(tap);
  tap->setEnabled(false);
  xdotool({"key", "b"});
  // Give the recording thread ample time to see "b" while the tap is off.
  std::this_thread::sleep_for(300ms);
  loop.runUntilIdle();
  tap->setEnabled(true);
  xdotool({"key", "c"});
  EXPECT_EQ(waitForEvents(2), (Events{{down, vk::c, 0}, {up, vk::c, 0}}));

  xdotool({"key", "d"});
  tap.reset();  // the events of "d" may be queued already: none is delivered
  loop.runUntilIdle();
  xdotool({"key", "e"});
  std::this_thread::sleep_for(100ms);
  loop.runUntilIdle();
  EXPECT_TRUE(events.empty());
}

TEST(X11KeyEventTaps, CreationFailsWithoutDisplay) {
  VirtualMainLoop loop;
  X11KeyEventTaps taps(loop, {"/nonexistent/display:0", "Control_R"});
  EXPECT_EQ(taps.createTap([](const KeyEvent&) {}), nullptr);
}

}  // namespace
}  // namespace platform

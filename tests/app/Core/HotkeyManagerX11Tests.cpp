// The hotkey manager over the real X11 key tap: key presses synthesized
// through XTEST (xdotool) on a private Xvfb become begin and end actions.

#include "app/Core/HotkeyManager.h"

#include "platform/core/VirtualMainLoop.h"
#include "app/Core/TextInjector.h"
#include "platform/keys/VirtualKeyCodes.h"
#include "platform/keys/X11KeyEventTaps.h"
#include "platform/textinput/X11TextInput.h"
#include "tests/support/TimeLimit.h"
#include "tests/support/XvfbServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace tolvane {
namespace {

using namespace std::chrono_literals;
using Actions = std::vector<std::string>;

// The Right Ctrl key (fn by default) by key code of Xvfb's built-in map:
// by keysym, xdotool would press Left Ctrl with it.
const std::string fnKeycode = "105";

class HotkeyManagerX11Test : public testing::Test {
protected:
  void SetUp() override {
    if (!xvfb.running()) GTEST_SKIP() << xvfb.problem();
    if (test::XvfbServer::findProgram("xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
    taps = std::make_unique<platform::X11KeyEventTaps>(loop, platform::X11KeyEventTaps::Options{xvfb.display()});
    startManager(HotkeyBinding::defaultBinding(), HotkeyBinding::defaultToggle());
  }

  void startManager(HotkeyBinding hold, HotkeyBinding toggle) {
    if (manager) manager->stop();
    manager = std::make_unique<HotkeyManager>(std::move(hold), std::move(toggle), *taps);
    manager->onPress = [this] { actions.push_back("begin"); };
    manager->onRelease = [this] { actions.push_back("end"); };
    manager->start();
    ASSERT_TRUE(manager->isListening());
  }

  void xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    ASSERT_EQ(xvfb.run(args), 0);
  }

  // Waits (with a generous limit) for `count` actions to arrive through the loop.
  Actions waitForActions(std::size_t count) {
    const auto limit = std::chrono::steady_clock::now() + tolvane::test::timeLimit(10s);
    while (actions.size() < count && std::chrono::steady_clock::now() < limit) {
      loop.runUntilIdle();
      std::this_thread::sleep_for(5ms);
    }
    return std::exchange(actions, {});
  }

  test::XvfbServer xvfb;
  platform::VirtualMainLoop loop;
  std::unique_ptr<platform::X11KeyEventTaps> taps;
  std::unique_ptr<HotkeyManager> manager;
  Actions actions;
};

TEST_F(HotkeyManagerX11Test, HoldingFnBeginsAndReleasingItEnds) {
  xdotool({"keydown", fnKeycode});
  EXPECT_EQ(waitForActions(1), Actions{"begin"});
  xdotool({"keyup", fnKeycode});
  EXPECT_EQ(waitForActions(1), Actions{"end"});
}

TEST_F(HotkeyManagerX11Test, ControlOptionSpaceTogglesHandsFreeCapture) {
  xdotool({"key", "ctrl+alt+space"});
  EXPECT_EQ(waitForActions(1), Actions{"begin"});
  xdotool({"key", "space", "key", "alt+space", "key", "ctrl+space"});  // none is the binding
  xdotool({"key", "ctrl+alt+space"});
  EXPECT_EQ(waitForActions(1), Actions{"end"});
}

TEST_F(HotkeyManagerX11Test, ToggleDuringHoldLatchesTheCapture) {
  xdotool({"keydown", fnKeycode, "key", "ctrl+alt+space", "keyup", fnKeycode});
  EXPECT_EQ(waitForActions(1), Actions{"begin"});
  xdotool({"key", "ctrl+alt+space"});
  EXPECT_EQ(waitForActions(1), Actions{"end"});
}

TEST_F(HotkeyManagerX11Test, TextWeTypeOurselvesNeverTriggers) {
  // Bindings that the typed text would hit: Shift alone (pressed for capitals)
  // and a plain Space.
  startManager(HotkeyBinding{platform::keyflags::shift, std::nullopt, "⇧"},
               HotkeyBinding{0, platform::virtualkey::space, "Space"});
  platform::X11TextInput input(loop, xvfb.display());
  TextInjector(input).insert("Hello World, Grüße, 東京 ✓\n");
  // A real press after the typed text: once its action is in, every typed
  // event has been through the tap.
  xdotool({"key", "space"});
  EXPECT_EQ(waitForActions(1), Actions{"begin"});
  loop.runUntilIdle();
  EXPECT_EQ(actions, Actions{});
}

}  // namespace
}  // namespace tolvane

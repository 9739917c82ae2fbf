/*
 * Drives HotkeyManager through scripted key-event taps and a virtual main loop, recording "begin"
 * and "end" from its press and release callbacks. The hold binding begins on press and ends on
 * release, while the toggle binding alternates begin and end. A toggle during a hold latches
 * hands-free mode until the next toggle. Callbacks are posted to the loop, so each check calls
 * drain to run it before reading actions. Further tests cover stop, rebuilding, tap creation
 * failure, taps disabled by the system, and a callback that stops the manager.
 */
#include "app/Core/HotkeyManager.h"

#include "platform/core/VirtualMainLoop.h"
#include "platform/keys/ScriptedKeyEventTaps.h"
#include "platform/keys/VirtualKeyCodes.h"
#include "platform/log/SystemLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvane {
namespace {

namespace flags = platform::keyflags;
namespace vk = platform::virtualkey;
// The default toggle binding's modifiers: Control and Option (Ctrl+Alt).
constexpr std::uint64_t toggleFlags = flags::control | flags::option;

class HotkeyManagerTest : public testing::Test {
protected:
  // A manager over the scripted taps whose callbacks append "begin" / "end".
  std::unique_ptr<HotkeyManager> makeManager(HotkeyBinding hold = HotkeyBinding::defaultBinding(),
                                             HotkeyBinding toggle = HotkeyBinding::defaultToggle()) {
    // Callbacks are set before start, so no event can arrive before they exist.
    auto manager = std::make_unique<HotkeyManager>(std::move(hold), std::move(toggle), taps);
    manager->onPress = [this] { actions.push_back("begin"); };
    manager->onRelease = [this] { actions.push_back("end"); };
    manager->start();
    return manager;
  }
  std::vector<std::string> drain() {
    // Actions are posted to the loop, so it must run before they are read; the exchange also
    // clears them for the next check.
    loop.runUntilIdle();
    return std::exchange(actions, {});
  }
  void fnDown() { taps.flagsChanged(vk::function, flags::fn); }
  void fnUp() { taps.flagsChanged(vk::function, 0); }
  // A full press and release of Control+Option+Space, with flag changes in the order real keys
  // produce them.
  void toggleKeys() {
    taps.flagsChanged(vk::control, flags::control);
    taps.flagsChanged(vk::option, toggleFlags);
    taps.keyDown(vk::space, toggleFlags);
    taps.keyUp(vk::space, toggleFlags);
    taps.flagsChanged(vk::option, flags::control);
    taps.flagsChanged(vk::control, 0);
  }

  platform::VirtualMainLoop loop;
  platform::ScriptedKeyEventTaps taps{loop};
  std::vector<std::string> actions;
  using Actions = std::vector<std::string>;
};

TEST_F(HotkeyManagerTest, DefaultBindingsHoldFnAndToggleControlOptionSpace) {
  auto manager = makeManager();
  // One tap serves both bindings.
  EXPECT_EQ(taps.enabledCount(), 1);
  fnDown();
  EXPECT_EQ(drain(), Actions{"begin"});
  fnUp();
  EXPECT_EQ(drain(), Actions{"end"});
  toggleKeys();
  EXPECT_EQ(drain(), Actions{"begin"});
  toggleKeys();
  EXPECT_EQ(drain(), Actions{"end"});
}

TEST_F(HotkeyManagerTest, KeyRepeatFiresNothingMore) {
  auto manager = makeManager(HotkeyBinding{0, vk::f5, "F5"});
  // Repeated key-downs without a key-up begin only once.
  taps.keyDown(vk::f5);
  taps.keyDown(vk::f5);
  taps.keyDown(vk::f5);
  EXPECT_EQ(drain(), Actions{"begin"});
  taps.keyUp(vk::f5);
  EXPECT_EQ(drain(), Actions{"end"});

  // Only Option is reported as changing, but the flags carry both modifiers, which is what
  // matching reads.
  taps.flagsChanged(vk::option, toggleFlags);
  taps.keyDown(vk::space, toggleFlags);
  taps.keyDown(vk::space, toggleFlags);  // a repeat is no second toggle
  EXPECT_EQ(drain(), Actions{"begin"});
}

TEST_F(HotkeyManagerTest, ToggleDuringHoldLatchesHandsFreeUntilNextToggle) {
  auto manager = makeManager();
  // Pressing the toggle while fn is held turns the hold into a latch. Releasing fn then ends
  // nothing, and later fn presses are ignored until the next toggle ends it.
  fnDown();
  taps.flagsChanged(vk::option, flags::fn | toggleFlags);
  taps.keyDown(vk::space, flags::fn | toggleFlags);
  taps.keyUp(vk::space, flags::fn | toggleFlags);
  taps.flagsChanged(vk::option, flags::fn);
  fnUp();
  EXPECT_EQ(drain(), Actions{"begin"});
  fnDown();  // hold presses in between do nothing
  fnUp();
  EXPECT_EQ(drain(), Actions{});
  toggleKeys();
  EXPECT_EQ(drain(), Actions{"end"});
}

TEST_F(HotkeyManagerTest, ReleasingRequiredModifierEndsKeyHold) {
  auto manager = makeManager(HotkeyBinding{flags::control, vk::f5, "⌃F5"});
  taps.flagsChanged(vk::control, flags::control);
  taps.keyDown(vk::f5, flags::control);
  EXPECT_EQ(drain(), Actions{"begin"});
  // Losing a required modifier ends the hold at once, so the later F5 key-up has nothing left to
  // end.
  taps.flagsChanged(vk::control, 0);  // F5 still down
  EXPECT_EQ(drain(), Actions{"end"});
  taps.keyUp(vk::f5, 0);
  EXPECT_EQ(drain(), Actions{});
}

TEST_F(HotkeyManagerTest, KeyBindingWithoutModifiersNeedsNoneDown) {
  auto manager = makeManager(HotkeyBinding{0, vk::f5, "F5"});
  // Shift is one of the five, so a binding with no modifiers refuses this press.
  taps.keyDown(vk::f5, flags::shift);
  taps.keyUp(vk::f5, flags::shift);
  EXPECT_EQ(drain(), Actions{});
  taps.keyDown(vk::f5, flags::capsLock);  // not one of the five
  EXPECT_EQ(drain(), Actions{"begin"});
  taps.keyUp(vk::f5, flags::shift);  // the release does not look at modifiers
  EXPECT_EQ(drain(), Actions{"end"});
}

TEST_F(HotkeyManagerTest, ExtraModifiersAreTolerated) {
  auto manager = makeManager();
  taps.flagsChanged(vk::shift, flags::shift);
  // fn is pressed while Shift is already down, and the extra Shift does not stop the hold from
  // beginning.
  taps.flagsChanged(vk::function, flags::shift | flags::fn);
  EXPECT_EQ(drain(), Actions{"begin"});
  taps.flagsChanged(vk::shift, flags::fn);  // still matches
  EXPECT_EQ(drain(), Actions{});
  taps.flagsChanged(vk::function, 0);
  EXPECT_EQ(drain(), Actions{"end"});
  taps.flagsChanged(vk::command, flags::command);
  // Command on top of Control+Option still matches the toggle, so the toggle begins even though fn
  // has just ended.
  taps.keyDown(vk::space, flags::command | toggleFlags);
  EXPECT_EQ(drain(), Actions{"begin"});
}

TEST_F(HotkeyManagerTest, IdenticalBindingsBeginLatchedAndEndOnNextPress) {
  auto manager = makeManager(HotkeyBinding::defaultToggle(), HotkeyBinding::defaultToggle());
  // With both bindings the same, a press begins latched, the release ends nothing, and the next
  // press ends it.
  taps.keyDown(vk::space, toggleFlags);
  EXPECT_EQ(drain(), Actions{"begin"});
  taps.keyUp(vk::space, toggleFlags);
  EXPECT_EQ(drain(), Actions{});
  taps.keyDown(vk::space, toggleFlags);
  EXPECT_EQ(drain(), Actions{"end"});
}

TEST_F(HotkeyManagerTest, BareModifierToggleFiresOnCompletionAndRearmsWhenBroken) {
  auto manager = makeManager(HotkeyBinding{flags::control, vk::f5, "⌃F5"},
                             HotkeyBinding{flags::control | flags::shift, std::nullopt, "⌃⇧"});
  // Control alone is only part of the ⌃⇧ toggle, and the ⌃F5 hold needs F5 as well, so nothing
  // fires.
  taps.flagsChanged(vk::control, flags::control);
  EXPECT_EQ(drain(), Actions{});
  taps.flagsChanged(vk::shift, flags::control | flags::shift);
  EXPECT_EQ(drain(), Actions{"begin"});
  // Adding and removing Command keeps Control and Shift down, so the toggle stays matched and
  // cannot fire again.
  taps.flagsChanged(vk::command, flags::control | flags::shift | flags::command);  // still matched: no re-arm
  taps.flagsChanged(vk::command, flags::control | flags::shift);
  EXPECT_EQ(drain(), Actions{});
  // Dropping Shift breaks the match and re-arms the toggle; completing it again fires the second
  // toggle, an end.
  taps.flagsChanged(vk::shift, flags::control);  // re-armed, fires nothing
  EXPECT_EQ(drain(), Actions{});
  taps.flagsChanged(vk::shift, flags::control | flags::shift);
  EXPECT_EQ(drain(), Actions{"end"});
}

TEST_F(HotkeyManagerTest, BindingWithoutKeyOrModifierNeverFires) {
  // Such a binding would match each time the last modifier comes up.
  auto manager = makeManager(HotkeyBinding{0, std::nullopt, "None"}, HotkeyBinding{0, std::nullopt, "None"});
  taps.flagsChanged(vk::shift, flags::shift);
  taps.flagsChanged(vk::shift, 0);
  taps.keyDown(vk::a);
  taps.keyUp(vk::a);
  EXPECT_EQ(drain(), Actions{});
}

TEST_F(HotkeyManagerTest, StopRemovesTapResetsStateAndKeepsCallbacks) {
  auto manager = makeManager();
  fnDown();
  EXPECT_EQ(drain(), Actions{"begin"});
  // stop removes the tap and forgets the active hold, so the fn release that follows produces no
  // end, but the callbacks stay set.
  manager->stop();
  EXPECT_FALSE(manager->isListening());
  EXPECT_EQ(taps.liveCount(), 0);
  fnUp();
  toggleKeys();
  EXPECT_EQ(drain(), Actions{});
  EXPECT_TRUE(manager->onPress);

  // Events already queued when the manager stops are not delivered either.
  auto next = makeManager();
  // The fn press is queued on the loop before stop runs, and it must still be dropped when
  // drained.
  fnDown();
  next->stop();
  EXPECT_EQ(drain(), Actions{});
}

TEST_F(HotkeyManagerTest, RebuiltManagerStartsIdle) {
  auto manager = makeManager();
  toggleKeys();
  EXPECT_EQ(drain(), Actions{"begin"});
  manager->stop();
  manager = makeManager();
  toggleKeys();
  EXPECT_EQ(drain(), Actions{"begin"});  // the coordinator ignores it while listening
  toggleKeys();
  EXPECT_EQ(drain(), Actions{"end"});
}

TEST_F(HotkeyManagerTest, TapFailureIsLoggedAndLeavesManagerInert) {
  auto log = std::make_shared<platform::CapturingLogSink>();
  auto previous = platform::systemLog();
  // The capturing sink replaces the system log only while the manager is built, and the previous
  // one is restored before any assertion can return early.
  platform::setSystemLog(log);
  taps.setCreationFails(true);
  auto manager = makeManager();
  platform::setSystemLog(previous);
  EXPECT_FALSE(manager->isListening());
  ASSERT_EQ(log->entries().size(), 1u);
  EXPECT_EQ(log->entries()[0].message, "TolvaneVoice: failed to create event tap.");
  // Allowing creation again does not help this manager, because it made no tap and so still reacts
  // to nothing.
  taps.setCreationFails(false);
  fnDown();
  EXPECT_EQ(drain(), Actions{});
}

TEST_F(HotkeyManagerTest, TapDisabledNoticeReenablesTapWithoutHandlingTheEvent) {
  auto manager = makeManager();
  for (auto notice : {platform::KeyEventType::tapDisabledByTimeout, platform::KeyEventType::tapDisabledByUserInput}) {
    // Each notice disables the tap. The manager turns it back on from the loop, and the notice
    // itself produces no action.
    taps.disableTaps(notice);
    EXPECT_EQ(taps.enabledCount(), 0);
    loop.runUntilIdle();
    EXPECT_EQ(taps.enabledCount(), 1);
  }
  EXPECT_EQ(drain(), Actions{});
  fnDown();
  EXPECT_EQ(drain(), Actions{"begin"});
}

TEST_F(HotkeyManagerTest, CallbackMayStopTheManager) {
  auto manager = makeManager(HotkeyBinding::defaultToggle(), HotkeyBinding::defaultToggle());
  // The callback stops the manager from inside event handling; the begin must still be recorded
  // and the manager must stop listening.
  manager->onPress = [&] {
    actions.push_back("begin");
    manager->stop();
  };
  taps.keyDown(vk::space, toggleFlags);
  EXPECT_EQ(drain(), Actions{"begin"});
  EXPECT_FALSE(manager->isListening());
}

}  // namespace
}  // namespace tolvane

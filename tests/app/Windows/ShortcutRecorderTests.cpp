/*
 * Drives ShortcutRecorder directly, with no display, by calling keyDown and flagsChanged as the
 * key taps would. The virtual loop's clock is moved by hand, which tests the quarter-second delay
 * before a bare modifier is committed. The scripted coordinator's log shows the order of the pause
 * and reload commands. Stored results are read through reloaded(), a fresh record loaded from the
 * same store, to show that they were saved.
 */
#include "app/Windows/ShortcutRecorder.h"

#include "platform/core/VirtualMainLoop.h"
#include "platform/keys/KeyEvent.h"
#include "platform/keys/VirtualKeyCodes.h"
#include "tests/app/Windows/ScriptedPreferencesCoordinator.h"

#include <gtest/gtest.h>

namespace tolvane::test {
namespace {

namespace flags = platform::keyflags;
namespace vk = platform::virtualkey;
using Target = ShortcutRecorder::Target;
using Log = std::vector<std::string>;
using namespace std::chrono_literals;

// app and loop are declared before recorder, which is built from app.record, app and loop.
class ShortcutRecorderTest : public testing::Test {
protected:
  const HotkeyBinding& hold() const { return app.record.holdHotkey.get(); }
  const HotkeyBinding& toggle() const { return app.record.toggleHotkey.get(); }
  HotkeyBinding storedToggle() { return app.reloaded()->toggleHotkey.get(); }

  ScriptedPreferencesCoordinator app;
  platform::VirtualMainLoop loop;
  ShortcutRecorder recorder{app.record, app, loop};
  const HotkeyBinding oldHold = HotkeyBinding::defaultBinding();
  const HotkeyBinding oldToggle = HotkeyBinding::defaultToggle();
};

TEST_F(ShortcutRecorderTest, AKeyWithModifiersIsStoredAtOnce) {
  recorder.start(Target::toggle);
  EXPECT_EQ(app.log, (Log{"reload", "pause"})) << "any recording is stopped first, then the hotkeys pause";
  // A real press reports the modifier change before the key; the recorder stores the modifiers it
  // was given along with the key.
  recorder.flagsChanged(flags::option);
  recorder.keyDown(vk::space, flags::option, " ");
  EXPECT_FALSE(recorder.isRecording());
  EXPECT_EQ(storedToggle(), (HotkeyBinding{flags::option, vk::space, "⌥Space"}));
  EXPECT_EQ(app.log.back(), "reload");
  EXPECT_EQ(hold(), oldHold);

  recorder.start(Target::hold);
  // A letter with no flags is stored with its label in upper case.
  recorder.keyDown(vk::k, 0, "k");
  EXPECT_EQ(hold(), (HotkeyBinding{0, vk::k, "K"})) << "a plain letter is accepted";
}

TEST_F(ShortcutRecorderTest, ABareModifierIsStoredAQuarterSecondAfterItsRelease) {
  recorder.start(Target::toggle);
  recorder.flagsChanged(flags::fn);
  recorder.flagsChanged(0);
  EXPECT_TRUE(recorder.commitPending());
  // Nothing is stored at 249 ms after the release, and the commit lands at exactly 250 ms.
  loop.advance(249ms);
  EXPECT_EQ(toggle(), oldToggle);
  EXPECT_TRUE(recorder.isRecording());
  loop.advance(1ms);
  EXPECT_FALSE(recorder.isRecording());
  EXPECT_EQ(storedToggle(), (HotkeyBinding{flags::fn, std::nullopt, "fn"}));
}

TEST_F(ShortcutRecorderTest, AKeyOrAnotherModifierWithinTheDelayReplacesThePendingCommit) {
  recorder.start(Target::toggle);
  recorder.flagsChanged(flags::command);
  recorder.flagsChanged(0);
  loop.advance(200ms);
  // The key carries no flags, yet the result is ⌘K: the Command released 200 ms earlier still
  // counts, and the pending bare commit is dropped.
  recorder.keyDown(vk::k, 0, "k");
  loop.advance(1s);
  EXPECT_EQ(storedToggle(), (HotkeyBinding{flags::command, vk::k, "⌘K"})) << "Command-K, not a bare Command";

  recorder.start(Target::hold);
  recorder.flagsChanged(flags::control);
  // The stored binding is every modifier held during the gesture, Control plus Option, not only
  // the last one held.
  recorder.flagsChanged(flags::control | flags::option);
  recorder.flagsChanged(flags::control);
  recorder.flagsChanged(0);
  loop.advance(250ms);
  EXPECT_EQ(hold(), (HotkeyBinding{flags::control | flags::option, std::nullopt, "⌃⌥"}));

  recorder.start(Target::hold);
  recorder.flagsChanged(flags::shift);
  recorder.flagsChanged(0);
  loop.advance(100ms);
  recorder.flagsChanged(flags::command);
  recorder.flagsChanged(0);
  loop.advance(249ms);
  // 100 ms plus 249 ms would pass the first release's quarter second, yet recording goes on; Shift
  // and Command are combined into one binding.
  EXPECT_TRUE(recorder.isRecording()) << "the new commit counts from the last release";
  loop.advance(1ms);
  EXPECT_EQ(hold(), (HotkeyBinding{flags::shift | flags::command, std::nullopt, "⇧⌘"}));
}

TEST_F(ShortcutRecorderTest, WaysOutThatKeepTheOldShortcut) {
  struct Case {
    std::string name;
    std::function<void()> act;
  };
  // Each case must end recording of the toggle row, keep the old toggle and send reload first;
  // advancing 1 s lets any stray commit land.
  const std::vector<Case> table = {
      {"Escape", [&] { recorder.keyDown(vk::escape, flags::capsLock, std::nullopt); }},
      {"stop", [&] { recorder.stop(); }},
      {"caps lock", [&] { recorder.flagsChanged(flags::capsLock); }},
      {"release of a modifier held before", [&] { recorder.flagsChanged(0); }},
      {"the other row", [&] { recorder.start(Target::hold); }},
  };
  for (const Case& c : table) {
    recorder.start(Target::toggle);
    app.log.clear();
    c.act();
    loop.advance(1s);
    EXPECT_NE(recorder.recordingTarget(), Target::toggle) << c.name;
    EXPECT_EQ(toggle(), oldToggle) << c.name;
    EXPECT_EQ(app.log.front(), "reload") << c.name;
    // Stopping between cases makes each one start from an idle recorder.
    recorder.stop();
  }
  EXPECT_EQ(hold(), oldHold);

  recorder.start(Target::toggle);
  recorder.flagsChanged(flags::option);
  // Escape with a modifier held does not cancel; it is stored as ⌥Esc.
  recorder.keyDown(vk::escape, flags::option, std::nullopt);
  EXPECT_EQ(toggle(), (HotkeyBinding{flags::option, vk::escape, "⌥Esc"})) << "Escape with a modifier is a shortcut";
}

TEST_F(ShortcutRecorderTest, NothingIsHeardWhileIdleAndStopAlwaysReloads) {
  recorder.keyDown(vk::k, 0, "k");
  recorder.flagsChanged(flags::fn);
  recorder.flagsChanged(0);
  loop.advance(1s);
  EXPECT_EQ(toggle(), oldToggle);
  EXPECT_EQ(hold(), oldHold);
  recorder.stop();
  // With nothing recorded, the events above change no binding, and stop still sends one reload.
  EXPECT_EQ(app.log, (Log{"reload"})) << "the section going away reloads even when nothing recorded";
}

}  // namespace
}  // namespace tolvane::test

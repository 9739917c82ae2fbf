/*
 * Tests TriggerSection, the view of the hold and toggle shortcut rows. It is built with "Right
 * Ctrl" as the desktop's name for the fn key. Each row's labels come from the record's bindings
 * and from whether the recorder targets that row. A press on a row starts or cancels recording
 * through the scripted coordinator. The warnings are worked out from the current bindings, and the
 * preview button is enabled according to the published engine state.
 */
#include "app/Windows/TriggerSection.h"

#include "platform/core/VirtualMainLoop.h"
#include "platform/keys/KeyEvent.h"
#include "platform/keys/VirtualKeyCodes.h"
#include "tests/app/Windows/ScriptedPreferencesCoordinator.h"

#include <gtest/gtest.h>

namespace tolvane::test {
namespace {

using Target = ShortcutRecorder::Target;

class TriggerSectionTest : public testing::Test {
protected:
  ScriptedPreferencesCoordinator app;
  platform::VirtualMainLoop loop;
  TriggerSection section{app.record, app, loop, "Right Ctrl"};
};

TEST_F(TriggerSectionTest, RowsNameTheDesktopsFnKeyAndSwitchToTheirRecordingTexts) {
  // Shortcuts are shown with desktop names: the default hold reads as the given fn name, and the
  // toggle as Ctrl+Alt+Space.
  EXPECT_EQ(section.row(Target::hold),
            (TriggerSection::Row{"Hold to dictate:", "Right Ctrl", "Change", false,
                                 "Hold it to dictate; release to transcribe and insert."}));
  EXPECT_EQ(section.row(Target::toggle).shortcut, "Ctrl+Alt+Space");

  section.press(Target::toggle);
  const TriggerSection::Row recording = section.row(Target::toggle);
  EXPECT_TRUE(recording.recording);
  EXPECT_EQ(recording.button, "Press a key… (click to cancel)");
  EXPECT_EQ(recording.caption, TriggerSection::recordingHint);
  // Recording one row leaves the other row's texts unchanged.
  EXPECT_FALSE(section.row(Target::hold).recording);

  section.press(Target::toggle);  // a click on the recording row cancels
  EXPECT_FALSE(section.recorder().isRecording());
  // The first press stops any recording and pauses the hotkeys; the second press, on the same row,
  // cancels it and reloads.
  EXPECT_EQ(app.log, (std::vector<std::string>{"reload", "pause", "reload"}));
}

TEST_F(TriggerSectionTest, ABareModifierToggleIsWarnedAboutNamingTheKey) {
  EXPECT_EQ(section.bareModifierWarning(), std::nullopt);
  app.record.holdHotkey = HotkeyBinding{platform::keyflags::option, std::nullopt, "⌥"};
  // Only the toggle row is warned about a bare modifier; a bare hold shortcut gets no warning.
  EXPECT_EQ(section.bareModifierWarning(), std::nullopt) << "a bare hold shortcut is fine";
  app.record.toggleHotkey = HotkeyBinding{platform::keyflags::fn, std::nullopt, "fn"};
  const std::optional<std::string> warning = section.bareModifierWarning();
  ASSERT_TRUE(warning.has_value());
  EXPECT_EQ(warning->rfind("Right Ctrl on its own is a system gesture, so pressing it also does what your desktop "
                           "does with it",
                           0),
            0u);
  // The warning names the desktop's key and mentions no other platform's behaviour for it.
  EXPECT_EQ(warning->find("macOS"), std::string::npos);
  EXPECT_EQ(warning->find("emoji"), std::string::npos);
}

TEST_F(TriggerSectionTest, AShortcutTheDesktopUsesItselfIsNamedWithWhatItDoesThere) {
  namespace flags = platform::keyflags;
  namespace vk = platform::virtualkey;
  EXPECT_EQ(section.desktopShortcutWarning(), std::nullopt) << "the defaults are free on every desktop";

  app.record.toggleHotkey = HotkeyBinding{flags::option, vk::space, "⌥Space"};
  EXPECT_EQ(section.desktopShortcutWarning(),
            "Alt+Space is a shortcut of the desktop itself: it opens the window menu on GNOME, Xfce, Cinnamon and MATE "
            "and the launcher on KDE Plasma. Tolvane Voice sees the press but cannot take it, so the desktop acts "
            "on it as well. Choose another, such as Ctrl+Alt+Space.");
  // A toggle that has a key is not a bare modifier, so only the desktop warning applies.
  EXPECT_EQ(section.bareModifierWarning(), std::nullopt);

  app.record.holdHotkey = HotkeyBinding{flags::option, vk::f2, "⌥F2"};
  const std::optional<std::string> both = section.desktopShortcutWarning();
  ASSERT_TRUE(both.has_value());
  EXPECT_EQ(both->rfind("Alt+F2 is a shortcut of the desktop itself: it opens the run dialog", 0), 0u) << *both;
  // With both rows clashing, the hold's warning comes first and suggests Right Ctrl, followed
  // directly by the toggle's warning.
  EXPECT_NE(both->find("such as Right Ctrl. Alt+Space is a shortcut"), std::string::npos) << *both;

  app.record.holdHotkey = HotkeyBinding{flags::option | flags::shift, vk::f2, "⌥⇧F2"};
  app.record.toggleHotkey = HotkeyBinding{flags::command | flags::option, vk::space, "⌥⌘Space"};
  // Extra modifiers keep a binding from matching a desktop shortcut.
  EXPECT_EQ(section.desktopShortcutWarning(), std::nullopt) << "a desktop's shortcut wants its exact modifiers";
}

TEST_F(TriggerSectionTest, TheFailureNoticeButtonWaitsForAnIdleState) {
  struct Case {
    EngineState state;
    bool enabled;
  };
  // Only the idle and error states enable the preview; listening, transcribing and injecting
  // disable it.
  const Case table[] = {{EngineState::idle(), true},          {EngineState::error("x"), true},
                        {EngineState::listening(), false},    {EngineState::transcribing(), false},
                        {EngineState::injecting(), false}};
  for (const Case& c : table) {
    app.engineState = c.state;
    EXPECT_EQ(section.previewEnabled(), c.enabled) << c.state.statusLine();
  }
  section.previewFailureNotice();
  EXPECT_EQ(app.log, (std::vector<std::string>{"previewFailureNotice"}));
}

}  // namespace
}  // namespace tolvane::test

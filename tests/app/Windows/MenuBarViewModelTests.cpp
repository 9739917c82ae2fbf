// The menu-bar panel's content as a function of the coordinator's state:
// which blocks stand, what the status block says in each state, and which
// commands close the panel before they act.

#include "app/Windows/MenuBarViewModel.h"

#include "app/Windows/SystemColors.h"
#include "app/Windows/TolvaneTheme.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

using Block = MenuBarBlock;

// Baseline inputs with only the two hotkey names set and everything else at its default. The first
// test shows that these defaults yield just the header, status and footer with their dividers, and
// the hint is built from these two names.
MenuBarInputs quiet() {
  MenuBarInputs inputs;
  inputs.holdName = "fn";
  inputs.toggleName = "⌥Space";
  return inputs;
}

TEST(MenuBarContentTest, AQuietCoordinatorShowsOnlyHeaderStatusAndFooter) {
  const MenuBarContent content = MenuBarContent::make(quiet());
  EXPECT_EQ(content.blocks,
            (std::vector<Block>{Block::header, Block::divider, Block::statusBlock, Block::divider, Block::footer}));
  EXPECT_EQ(content.status.hint, "Hold fn to dictate · ⌥Space hands free");
}

// Turning every condition on at once fixes their relative order: the banners sit above the status
// block, the transcript and recording row sit below it, and all of them lie between the two
// dividers.
TEST(MenuBarContentTest, BlocksAppearInTheirPlaceWhileTheirConditionHolds) {
  MenuBarInputs inputs = quiet();
  inputs.allPermissionsGranted = false;
  inputs.isPrewarming = true;
  inputs.lastTranscript = "hello";
  inputs.transcriptionCount = 7;
  inputs.hasRecording = true;
  const MenuBarContent content = MenuBarContent::make(inputs);
  EXPECT_EQ(content.blocks, (std::vector<Block>{Block::header, Block::divider, Block::permissionsBanner,
                                                Block::warmingBanner, Block::statusBlock, Block::lastTranscriptBlock,
                                                Block::recordingSafetyRow, Block::divider, Block::footer}));
  // The heading carries the transcription count, 7 here.
  EXPECT_EQ(content.lastCaptureHeading, "LAST CAPTURE · 7");
  EXPECT_EQ(content.lastTranscript, "hello");
  // Without setupProgress the warming fraction stays empty; once it is set to 0.42, the same value
  // comes back unchanged.
  EXPECT_EQ(content.warmingProgress, std::nullopt) << "no fraction: a busy bar";

  inputs.setupProgress = 0.42;
  EXPECT_EQ(MenuBarContent::make(inputs).warmingProgress, 0.42);

  // The transcript block depends only on the text being non-empty; the count of 7 still stands.
  inputs.lastTranscript.clear();
  const auto hidden = MenuBarContent::make(inputs).blocks;
  EXPECT_EQ(std::count(hidden.begin(), hidden.end(), Block::lastTranscriptBlock), 0)
      << "an empty transcript hides the block whatever the count";
}

// Each engine state maps to one colour, symbol name, line and pulse flag. The error state puts its
// message after "Error: ", and only listening, transcribing and injecting pulse.
TEST(MenuBarContentTest, StatusFollowsTheStateWithItsColourSymbolAndLine) {
  struct Case {
    EngineState state;
    platform::Color colour;
    std::string symbol;
    std::string line;
    bool pulses;
  };
  const Case cases[] = {
      {EngineState::idle(), SystemColors::gray, "waveform", "Idle", false},
      {EngineState::listening(), SystemColors::green, "waveform.badge.mic", "Tolvane Listening…", true},
      {EngineState::transcribing(), TolvaneTheme::accent, "waveform.path.ecg", "Dizuruvi Transcribing…", true},
      {EngineState::injecting(), SystemColors::cyan, "text.cursor", "Materializing Text…", true},
      {EngineState::error("No mic."), SystemColors::red, "exclamationmark.triangle", "Error: No mic.", false},
  };
  for (const Case& c : cases) {
    MenuBarInputs inputs = quiet();
    inputs.state = c.state;
    inputs.hasRecording = true;
    const MenuBarContent content = MenuBarContent::make(inputs);
    SCOPED_TRACE(c.line);
    // The hint is copied from the result, so this comparison checks only the fields that depend on
    // the state.
    EXPECT_EQ(content.status, (MenuBarStatus{c.colour, c.symbol, c.line, content.status.hint, c.pulses}));
    // Retry is enabled exactly when the state isn't busy, which is idle and error in this table.
    EXPECT_EQ(content.retryEnabled, !c.state.isBusy()) << "re-transcribing waits while a dictation runs";
  }
}

TEST(MenuBarContentTest, OnlyTheUpdateCheckAndQuitLeaveThePanelOpen) {
  std::vector<std::string> calls;
  MenuBarCommands commands;
  commands.dismiss = [&] { calls.push_back("dismiss"); };
  // record returns a closure that appends the given name. The name is a string literal, so
  // capturing the pointer by value stays valid for the whole test.
  auto record = [&](const char* name) { return [&calls, name] { calls.push_back(name); }; };
  commands.finishSetup = record("finishSetup");
  commands.retryLastDictation = record("retry");
  commands.openRecordingsFolder = record("folder");
  commands.checkForUpdates = record("check");
  commands.showTolvaneLine = record("line");
  commands.showPreferences = record("preferences");
  commands.quit = record("quit");
  // The expected call sequence for each command: closing commands call dismiss before their own
  // handler, while the update check and quit call only their own.
  const std::pair<MenuBarCommand, std::vector<std::string>> cases[] = {
      {MenuBarCommand::finishSetup, {"dismiss", "finishSetup"}},
      {MenuBarCommand::retryLastDictation, {"dismiss", "retry"}},
      {MenuBarCommand::openRecordingsFolder, {"dismiss", "folder"}},
      {MenuBarCommand::checkForUpdates, {"check"}},
      {MenuBarCommand::showTolvaneLine, {"dismiss", "line"}},
      {MenuBarCommand::showPreferences, {"dismiss", "preferences"}},
      {MenuBarCommand::quit, {"quit"}},
  };
  for (const auto& [command, expected] : cases) {
    // The log is reset for each case, so each expectation sees a single perform.
    calls.clear();
    commands.perform(command);
    EXPECT_EQ(calls, expected);
  }
}

}  // namespace
}  // namespace tolvane

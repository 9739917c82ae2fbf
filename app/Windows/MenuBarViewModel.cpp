/*
 * Turns the coordinator's published values into the panel's content and routes the panel's
 * commands. MenuBarInputs::from copies the coordinator and the settings into plain values, and
 * MenuBarContent::make reads only that copy, so the content can be rebuilt on any change without
 * touching the coordinator. MenuBarCommands::perform closes the panel where closesPanelFirst asks,
 * then runs the callback its command maps to.
 */
#include "app/Windows/MenuBarViewModel.h"

#include "app/Core/AppState.h"
#include "app/Windows/FnKeyName.h"
#include "app/Windows/SystemColors.h"
#include "app/Windows/TolvaneTheme.h"

#include <algorithm>

namespace tolvane {

// Each value is copied as it stands now and the result holds no reference to app, so a later
// change needs a fresh call.
MenuBarInputs MenuBarInputs::from(AppState& app, const std::string& fnKeyName) {
  MenuBarInputs inputs;
  inputs.state = *app.state();
  inputs.allPermissionsGranted = app.permissions().allGranted();
  inputs.isPrewarming = *app.isPrewarming;
  inputs.setupProgress = app.setupProgress();
  inputs.lastTranscript = *app.lastTranscript;
  inputs.transcriptionCount = *app.transcriptionCount;
  inputs.hasRecording = app.lastRecordingURL->has_value();
  inputs.holdName = desktopBindingName(app.settings().holdHotkey.get(), fnKeyName);
  inputs.toggleName = desktopBindingName(app.settings().toggleHotkey.get(), fnKeyName);
  return inputs;
}

platform::Color stateColour(const EngineState& state) {
  switch (state.kind()) {
    case EngineState::Kind::idle: return SystemColors::gray;
    case EngineState::Kind::listening: return SystemColors::green;
    case EngineState::Kind::transcribing: return TolvaneTheme::accent;
    case EngineState::Kind::injecting: return SystemColors::cyan;
    case EngineState::Kind::error: return SystemColors::red;
  }
  // Reached only by a kind that no case matches, which then shows gray.
  return SystemColors::gray;
}

// Blocks always open with header and divider and close with divider and footer. With every
// permission granted, no prewarm, no transcript and no recording, the list is header, divider,
// statusBlock, divider, footer.
MenuBarContent MenuBarContent::make(const MenuBarInputs& inputs) {
  MenuBarContent content;
  auto& blocks = content.blocks;
  blocks = {MenuBarBlock::header, MenuBarBlock::divider};
  if (!inputs.allPermissionsGranted) blocks.push_back(MenuBarBlock::permissionsBanner);
  if (inputs.isPrewarming) {
    blocks.push_back(MenuBarBlock::warmingBanner);
    // A progress of 1.4 is stored as 1.0. With no progress, warmingProgress stays empty, which the
    // panel draws as a busy bar.
    if (inputs.setupProgress) content.warmingProgress = std::clamp(*inputs.setupProgress, 0.0, 1.0);
  }
  blocks.push_back(MenuBarBlock::statusBlock);
  content.status = {stateColour(inputs.state), inputs.state.symbolName(), inputs.state.statusLine(),
                    "Hold " + inputs.holdName + " to dictate · " + inputs.toggleName + " hands free",
                    inputs.state.isBusy()};
  if (!inputs.lastTranscript.empty()) {
    blocks.push_back(MenuBarBlock::lastTranscriptBlock);
    content.lastCaptureHeading = "LAST CAPTURE · " + std::to_string(inputs.transcriptionCount);
    content.lastTranscript = inputs.lastTranscript;
  }
  if (inputs.hasRecording) {
    blocks.push_back(MenuBarBlock::recordingSafetyRow);
    // The retry row still appears while the engine is busy, but disabled.
    content.retryEnabled = !inputs.state.isBusy();
  }
  blocks.push_back(MenuBarBlock::divider);
  blocks.push_back(MenuBarBlock::footer);
  return content;
}

bool closesPanelFirst(MenuBarCommand command) {
  return command != MenuBarCommand::checkForUpdates && command != MenuBarCommand::quit;
}

void MenuBarCommands::perform(MenuBarCommand command) const {
  // The panel is dismissed before the action runs, and an unset dismiss is skipped.
  if (closesPanelFirst(command) && dismiss) dismiss();
  const std::function<void()>* action = nullptr;
  switch (command) {
    case MenuBarCommand::finishSetup: action = &finishSetup; break;
    case MenuBarCommand::retryLastDictation: action = &retryLastDictation; break;
    case MenuBarCommand::openRecordingsFolder: action = &openRecordingsFolder; break;
    case MenuBarCommand::checkForUpdates: action = &checkForUpdates; break;
    case MenuBarCommand::showTolvaneLine: action = &showTolvaneLine; break;
    case MenuBarCommand::showPreferences: action = &showPreferences; break;
    case MenuBarCommand::quit: action = &quit; break;
  }
  // A command whose callback was never set does nothing.
  if (action != nullptr && *action) (*action)();
}

}  // namespace tolvane

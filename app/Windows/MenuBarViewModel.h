#pragma once
// What the menu-bar panel shows, as a pure function of the coordinator's
// published state and the settings: which blocks stand in it, top to bottom,
// and what each says. The panel (MenuBarView) draws this and builds it again
// on every change. Also the panel's commands and which of them close the
// panel before they act. Holds no Qt types.

#include "app/Core/EngineState.h"
#include "platform/graphics/Color.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tolvane {

class AppState;

// The coordinator's fields the panel reads.
struct MenuBarInputs {
  EngineState state;
  bool allPermissionsGranted = true;
  bool isPrewarming = false;
  std::optional<double> setupProgress;
  std::string lastTranscript;
  int transcriptionCount = 0;
  bool hasRecording = false;
  std::string holdName;    // display names of the two bindings
  std::string toggleName;

  // Reads `app`; "fn" in the bindings' names becomes `fnKeyName`.
  static MenuBarInputs from(AppState& app, const std::string& fnKeyName);
};

enum class MenuBarBlock {
  header,
  divider,
  permissionsBanner,
  warmingBanner,
  statusBlock,
  lastTranscriptBlock,
  recordingSafetyRow,
  footer,
};

struct MenuBarStatus {
  platform::Color colour;  // circle fill (at 0.18) and symbol
  std::string symbolName;
  std::string statusLine;
  std::string hint;  // "Hold … to dictate · … hands free"
  bool pulses = false;
  bool operator==(const MenuBarStatus&) const = default;
};

struct MenuBarContent {
  static constexpr const char* title = "Tolvane Voice";
  static constexpr const char* subtitle = "Offline dictation · whisper.cpp";
  static constexpr const char* finishSetupTitle = "Finish setup";
  static constexpr const char* finishSetupDetail = "Grant permissions to enable dictation";
  static constexpr const char* warmingTitle = "Loading voice model…";
  static constexpr const char* warmingDetail = "First dictation will be ready in a moment";
  static constexpr const char* retryTitle = "Re-transcribe last audio";
  static constexpr const char* retryTooltip =
      "Run the last recording through transcription again and insert the result at the cursor";
  static constexpr const char* folderTooltip = "Open the saved dictation audio (last 20 recordings)";
  static constexpr const char* checkForUpdatesTitle = "Check for Updates…";
  static constexpr const char* tolvaneLineTitle = "The Tolvane Line…";
  static constexpr const char* preferencesTitle = "Preferences";
  static constexpr const char* quitTitle = "Quit";
  static constexpr int lastTranscriptLines = 3;

  std::vector<MenuBarBlock> blocks;
  MenuBarStatus status;
  // The warming bar: a fraction 0…1, or nothing for a busy bar.
  std::optional<double> warmingProgress;
  std::string lastCaptureHeading;  // "LAST CAPTURE · 7"
  std::string lastTranscript;
  bool retryEnabled = false;

  static MenuBarContent make(const MenuBarInputs& inputs);
};

// The status block's colour for each state.
platform::Color stateColour(const EngineState& state);

enum class MenuBarCommand {
  finishSetup,
  retryLastDictation,
  openRecordingsFolder,
  checkForUpdates,
  showTolvaneLine,
  showPreferences,
  quit,
};

// Every command but the update check and Quit closes the panel before it acts.
bool closesPanelFirst(MenuBarCommand command);

// What each command does; `dismiss` closes the panel.
struct MenuBarCommands {
  std::function<void()> dismiss;
  std::function<void()> finishSetup;
  std::function<void()> retryLastDictation;
  std::function<void()> openRecordingsFolder;
  std::function<void()> checkForUpdates;
  std::function<void()> showTolvaneLine;
  std::function<void()> showPreferences;
  std::function<void()> quit;

  // Closes the panel first where closesPanelFirst says so, then acts.
  void perform(MenuBarCommand command) const;
};

}  // namespace tolvane

#pragma once
// The warm-up window shown while the active model loads or downloads at
// start-up. It observes the coordinator's setup texts and progress.
// Main thread only.

namespace tolvane {

class AppState;

class LaunchWindowController {
public:
  virtual ~LaunchWindowController() = default;

  // Shows the window over `appState`'s setup fields; `appState` outlives the
  // window (the coordinator dismisses it before it goes).
  virtual void show(AppState& appState) = 0;
  // Hides the window when one is shown.
  virtual void dismiss() = 0;
};

}  // namespace tolvane

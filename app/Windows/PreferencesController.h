#pragma once
// The preferences window "Tolvane Voice — Preferences". It holds the
// coordinator weakly. Main thread only.

namespace tolvane {

class PreferencesController {
public:
  virtual ~PreferencesController() = default;

  // Shows the window (created on first use) and brings it to the front.
  virtual void show() = 0;
};

}  // namespace tolvane

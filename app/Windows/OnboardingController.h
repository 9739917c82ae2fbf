#pragma once
// The permissions window "Welcome to Tolvane Voice", over the coordinator's
// PermissionsManager. Main thread only.

namespace tolvane {

class OnboardingController {
public:
  virtual ~OnboardingController() = default;

  // Shows the window (created on first use) and brings it to the front.
  virtual void show() = 0;
  // Closes the window when one is shown; a later show() reopens it.
  virtual void close() = 0;
  // Whether the window is on screen; false before the first show().
  virtual bool isVisible() const = 0;
};

}  // namespace tolvane

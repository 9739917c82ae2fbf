#pragma once
// Windows that show nothing and write what they are asked to the system log
// (category "Windows"). They stand in until the real windows exist; the
// menu of the tray icon carries the status meanwhile.

#include "app/Windows/LaunchWindowController.h"
#include "app/Windows/OnboardingController.h"
#include "app/Windows/PreferencesController.h"

namespace tolvane {

class LoggingLaunchWindowController final : public LaunchWindowController {
public:
  void show(AppState& appState) override;
  void dismiss() override;

private:
  bool shown_ = false;
};

class LoggingOnboardingController final : public OnboardingController {
public:
  void show() override;
  void close() override;
  bool isVisible() const override { return shown_; }

private:
  bool shown_ = false;
};

class LoggingPreferencesController final : public PreferencesController {
public:
  void show() override;
};

}  // namespace tolvane

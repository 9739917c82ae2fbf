#pragma once
// The permissions window "Welcome to Tolvane Voice" (OnboardingView) as a
// titled window that can be closed but not resized or minimized. The window
// is built on the first show and kept for the controller's life: "Done" and
// the close box only hide it, and the next show brings back the same window.
// Main thread only; the manager and the settings outlive the controller.

#include "app/Windows/OnboardingController.h"

#include <memory>
#include <string>

namespace tolvane {

class AppSettings;
class OnboardingView;
class PermissionsManager;

class GlassOnboardingController final : public OnboardingController {
public:
  GlassOnboardingController(PermissionsManager& permissions, AppSettings& settings, std::string fnKeyName);
  ~GlassOnboardingController() override;

  void show() override;
  void close() override;
  bool isVisible() const override;

  // The window once built (for tests).
  OnboardingView* window() const { return window_.get(); }

private:
  PermissionsManager& permissions_;
  AppSettings& settings_;
  std::string fnKeyName_;
  std::unique_ptr<OnboardingView> window_;
};

}  // namespace tolvane

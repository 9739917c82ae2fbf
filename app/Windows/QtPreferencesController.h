#pragma once
// The preferences window "Tolvane Voice — Preferences": the form of
// PreferencesView in a 460 by 540 glass window, built on the first show and
// kept, with the form's state, when closed; every show brings the same
// window to the front. It reaches the coordinator through what `connect`
// returns on the first show (nothing: the coordinator is gone, and show does
// nothing). Main thread only.

#include "app/Windows/PreferencesController.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {
class Appearance;
class MainLoop;
}  // namespace platform

namespace tolvane {

namespace kit {
class TolvaneWindowHost;
}

class CustomIndicatorStore;
class PreferencesCoordinator;
class PreferencesModel;
class PreferencesView;
class QtFileChooser;

class QtPreferencesController final : public PreferencesController {
public:
  struct Services {
    platform::MainLoop& loop;
    platform::Appearance& appearance;
    CustomIndicatorStore& indicators;
    std::string fnKeyName;     // "Right Ctrl"
    std::string fnKeysymName;  // "Control_R"
  };
  using Connect = std::function<std::shared_ptr<PreferencesCoordinator>()>;

  QtPreferencesController(Connect connect, Services services);
  ~QtPreferencesController() override;

  void show() override;

  // The form once built (for tests).
  PreferencesView* view() const { return view_; }
  PreferencesModel* model() const { return model_.get(); }

private:
  Connect connect_;
  Services services_;
  std::shared_ptr<PreferencesCoordinator> coordinator_;
  std::unique_ptr<QtFileChooser> chooser_;
  std::unique_ptr<PreferencesModel> model_;
  std::unique_ptr<kit::TolvaneWindowHost> host_;
  PreferencesView* view_ = nullptr;
};

}  // namespace tolvane

#pragma once
// The heads-up display on an overlay panel: turns dictation states into the
// HUD's mode, builds and places the pill where the user works, fades it out,
// keeps it up while a play-once processing animation finishes (the visual
// tail), meters the input level, widens the pill when processing is slow,
// follows the HUD settings and re-states the glass after a desktop switch, a
// wake or a change of screens. Delayed steps are timers on the main loop that
// hold the controller weakly. Main thread only.

#include "app/Core/AppSettings.h"
#include "app/Overlays/HUDController.h"
#include "app/Overlays/HUDModel.h"

#include <functional>
#include <memory>

namespace platform {
class Appearance;
class DesktopEvents;
class DesktopWindows;
class MainLoop;
class OverlayPanel;
class Permissions;
class Screens;
class TextMeasurer;
}  // namespace platform

namespace tolvane {

class CustomIndicatorStore;
class FrameCache;

struct HUDPanelServices {
  platform::MainLoop& loop;
  std::function<std::unique_ptr<platform::OverlayPanel>()> makePanel;
  platform::Screens& screens;
  platform::DesktopWindows& windows;
  platform::Permissions& permissions;
  platform::Appearance& appearance;
  platform::DesktopEvents& events;
  platform::TextMeasurer& text;
  CustomIndicatorStore& store;
  FrameCache& frames;
};

class HUDPanelController final : public HUDController {
public:
  static constexpr double fadeSeconds = 0.18;
  static constexpr double margin = 14;
  static constexpr double firstRestate = 0.15;
  static constexpr double secondRestate = 0.45;
  static constexpr double frameSeconds = 1.0 / 60;

  HUDPanelController(AppSettings& settings, HUDPanelServices services);
  ~HUDPanelController() override;

  void update(const EngineState& state) override;
  void setLevel(float level) override;
  void setSlow(bool slow) override;

  const HUDModel& model() const;
  // The current panel, if one is built (for tests).
  platform::OverlayPanel* panel() const;

private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace tolvane

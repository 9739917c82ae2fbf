#pragma once
// The throw on a screen-sized transparent stage panel: when a dictation ends
// a projectile flies from the HUD's spot to the window that will receive the
// text, hovers there while recognition finishes, and bursts when the text
// goes in; the caller waits armImpact()'s answer before inserting so that the
// two meet. A recalled throw fades out over 0.14 s. It stays out of the way
// with throwing off, without a trustworthy target window, and without a
// compositor (a screen-sized stage could not be transparent and would black
// out the screen); with reduce motion only a ring shows at the impact.
// Timers are on the main loop and hold the controller weakly. Main thread
// only.

#include "app/Core/AppSettings.h"
#include "app/Overlays/OverlayServices.h"
#include "app/Overlays/ThrowController.h"
#include "app/Overlays/ThrowFlight.h"
#include "app/Overlays/ThrowModel.h"

#include <memory>

namespace tolvane {

class ThrowOverlay final : public ThrowController {
public:
  // The box whose centre the projectile starts from, at the HUD's place.
  static constexpr platform::Size originBox{68, 34};
  static constexpr double originMargin = 14;
  static constexpr double frameInterval = 1.0 / 60;

  ThrowOverlay(AppSettings& settings, OverlayServices services);
  ~ThrowOverlay() override;

  bool launch() override;
  double armImpact() override;
  void impact() override;
  void recall() override;

  // For tests: the stage panel while one is up, the model and the phase.
  platform::OverlayPanel* panel() const;
  const ThrowModel& model() const;
  ThrowFlight::Flight::Phase phase() const;

private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace tolvane

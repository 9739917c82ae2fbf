#pragma once
// The live transcript panel on an overlay panel, in the live-transcript
// display mode: a glass sheet that shows the draft while the user speaks,
// fitted into three lines and revealed like typing, keeps a tally of the
// words added and changed during the dictation, briefly highlights what a
// new draft corrected, shows the final text while it is inserted (with a slow
// note when that takes long) and fades out when the dictation ends. It
// follows the display mode, placement, corner, text size and glow settings
// and re-states its glass after a desktop switch, a wake or a change of
// screens. Delayed steps are timers on the main loop that hold the controller
// weakly. Main thread only.

#include "app/Core/AppSettings.h"
#include "app/Overlays/OverlayServices.h"
#include "app/Overlays/TranscriptPanelController.h"
#include "app/Overlays/TranscriptPanelModel.h"

#include <memory>
#include <string>

namespace tolvane {

class TranscriptPanelOverlay final : public TranscriptPanelController {
public:
  static constexpr double fadeInSeconds = 0.22;
  static constexpr double fadeOutSeconds = 0.18;
  static constexpr double typeInterval = 0.03;
  static constexpr double firstRestate = 0.15;
  static constexpr double secondRestate = 0.45;
  // Below this share of the text on screen kept, a new draft is shown whole.
  static constexpr double revealAbandonment = 0.6;

  TranscriptPanelOverlay(AppSettings& settings, OverlayServices services);
  ~TranscriptPanelOverlay() override;

  void update(const EngineState& state) override;
  void setSlow(bool slow) override;
  void setDraft(const std::string& text) override;

  const TranscriptPanelModel& model() const;
  // The current panel, if one is built (for tests).
  platform::OverlayPanel* panel() const;
  // The fitted text the typewriter runs towards (for tests).
  const std::string& revealTarget() const;

private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace tolvane

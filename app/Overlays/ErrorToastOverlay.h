#pragma once
// The failure notice on an overlay panel: a small glass notice with a warning
// glyph and the failure's message where the HUD sits, in both display modes.
// A new notice replaces the one on screen at once; a notice hides by itself
// after a time that grows with its message (ErrorToastStyle::duration),
// fading out over 0.16 s, or when dismissed. Delayed steps are timers on the
// main loop that hold the controller weakly. Main thread only.

#include "app/Core/AppSettings.h"
#include "app/Overlays/ErrorToastController.h"
#include "app/Overlays/OverlayServices.h"

#include <memory>
#include <string>

namespace tolvane {

class ErrorToastView;

class ErrorToastOverlay final : public ErrorToastController {
public:
  static constexpr double fadeInSeconds = 0.22;
  static constexpr double fadeOutSeconds = 0.16;
  static constexpr double frameInterval = 1.0 / 60;

  ErrorToastOverlay(AppSettings& settings, OverlayServices services);
  ~ErrorToastOverlay() override;

  void show(const std::string& message) override;
  void dismiss() override;

  // The current panel and its content, if a notice exists (for tests).
  platform::OverlayPanel* panel() const;
  const ErrorToastView* view() const;

private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace tolvane

#pragma once
// The warm-up window: a borderless glass card of 460 × 176 points (corner
// radius 16) floating above other windows in the middle of the screen,
// showing LaunchWindowView. It fades in over 0.2 s when shown and out over
// 0.35 s when dismissed, then leaves the screen; the user can drag it by its
// background, and it has no controls. The fading card outlives its
// controller: the coordinator drops the controller right after dismiss().
// Fades step on the main loop's clock; without a compositor, or when the
// user asked for less motion, they take no time. Showing and dismissing are
// noted in the system log (category "Windows").
// Main thread only; needs the QApplication.

#include "app/Windows/LaunchWindowController.h"

#include <memory>

class QWidget;

namespace platform {
class Appearance;
class MainLoop;
}  // namespace platform

namespace tolvane {

class GlassLaunchWindowController final : public LaunchWindowController {
public:
  static constexpr double fadeInSeconds = 0.2;
  static constexpr double fadeOutSeconds = 0.35;
  static constexpr double cornerRadius = 16;
  static constexpr double glassOpacity = 0.85;

  // `loop` and `appearance` must outlive every card this controller shows.
  GlassLaunchWindowController(platform::MainLoop& loop, platform::Appearance& appearance);
  ~GlassLaunchWindowController() override;

  void show(AppState& appState) override;
  void dismiss() override;

  // The card, from show() until dismiss().
  std::shared_ptr<QWidget> window() const;

  class Card;

private:
  platform::MainLoop& loop_;
  platform::Appearance& appearance_;
  std::shared_ptr<Card> card_;
};

}  // namespace tolvane

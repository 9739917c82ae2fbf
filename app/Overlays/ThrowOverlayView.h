#pragma once
// The throw's stage drawing, one display list per frame, in canvas points
// (top-left origin, y downward) of a view that fills the stage screen: the
// projectile drawn back in a wind-up, flung along the arc with a trail of
// fading dots, circling over the landing point while recognition finishes,
// and bursting into a flash, rings and spokes at the impact; with reduce
// motion only a single ring at the impact. A recalled throw fades out over
// ThrowFlight::recallFade whatever it was drawing. Only the glow and the
// flash are blurred, each a small patch of its own.

#include "app/Overlays/ThrowModel.h"
#include "platform/graphics/DisplayList.h"

namespace tolvane {

class ThrowOverlayView {
public:
  explicit ThrowOverlayView(const ThrowModel& model) : model_(model) {}

  // The frame at `now` (seconds on the model's clock) on a canvas of
  // `canvasHeight` points (stage y-up points turn into canvas y = H − y).
  platform::DisplayList draw(double canvasHeight, double now) const;

  // Where a frame drawn by this view can touch pixels: its shapes with their
  // line widths, blurs and antialiasing. Empty for an empty frame.
  static platform::Rect extent(const platform::DisplayList& frame);

  // The projectile at canvas point `centre` with scale `r`, heading `angle`
  // (radians, clockwise on screen) and glow strength `glow`.
  void drawProjectile(platform::DisplayList& list, platform::Point centre, double r, double angle, double glow) const;

private:
  void drawWindup(platform::DisplayList& list, double H, platform::Point landing, double wp) const;
  void drawTravel(platform::DisplayList& list, double H, double t) const;
  void drawHover(platform::DisplayList& list, platform::Point landing, double h) const;
  void drawLanding(platform::DisplayList& list, platform::Point landing, double u) const;

  const ThrowModel& model_;
};

}  // namespace tolvane

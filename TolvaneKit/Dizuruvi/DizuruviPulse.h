#pragma once
// A thin line with a bright glint sweeping back and forth along it, drawn
// anew on every animation frame as a pure function of the fields, the canvas
// size and the clock. The glint crosses and returns every 2π / 1.15 s.

#include "TolvaneKit/Dizuruvi/Dizuruvi.h"
#include "platform/graphics/DisplayList.h"

namespace tolvane::kit {

struct DizuruviPulse {
  platform::Color color = Dizuruvi::accent;
  platform::Color coreColor = Dizuruvi::ink;
  double maxHeight = 28;  // also sets the line's thickness

  platform::Size size() const { return {4.2 * maxHeight, maxHeight}; }

  // One frame on a canvas of `canvas` at `t` seconds (referenceSeconds).
  platform::DisplayList frame(platform::Size canvas, double t) const;

  double lineWidth() const;                 // max(0.1 × maxHeight, 1.4)
  static double glintPosition(double t);    // 0…1
  // The glint's five stops, each location clamped to 0…1.
  platform::LinearGradient glintGradient(double width, double t) const;
};

}  // namespace tolvane::kit

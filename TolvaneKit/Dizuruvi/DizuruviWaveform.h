#pragma once
// A flowing wave whose height follows the live input level, drawn anew on
// every animation frame from a few sines of the clock: no animation state,
// every frame a pure function of the fields, the canvas size and the time.

#include "TolvaneKit/Dizuruvi/Dizuruvi.h"
#include "platform/graphics/DisplayList.h"

#include <vector>

namespace tolvane::kit {

struct DizuruviWaveform {
  static constexpr int pointCount = 73;

  double level = 0;  // nominally 0…1
  int barCount = 5;  // kept for callers; the drawing does not depend on it
  platform::Color color = Dizuruvi::accent;
  platform::Color coreColor = Dizuruvi::ink;
  double barWidth = 4;
  double maxHeight = 28;

  // The view's size: 4.2 × maxHeight wide, maxHeight high.
  platform::Size size() const { return {4.2 * maxHeight, maxHeight}; }

  // One frame on a canvas of `canvas` at `t` seconds (referenceSeconds).
  platform::DisplayList frame(platform::Size canvas, double t) const;

  // The parts of a frame, for the drawing and its tests.
  static double scale(double height);                        // max(H / 32, 1)
  static double breathingBase(double t);                     // b
  static double clampedLevel(double level);                  // 0…1, NaN counts as 1
  double amplitude(double height, double t) const;           // A
  static std::vector<platform::Point> wave(platform::Size canvas, double amplitude, double phase);
  double echoWidth(double height) const;
  double mainWidth(double height) const;
};

}  // namespace tolvane::kit

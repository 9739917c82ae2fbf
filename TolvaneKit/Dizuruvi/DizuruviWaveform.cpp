/*
 * Draws the wave as three strokes of the same 73-point curve: two faint echoes at phases 0.2 and
 * 0.4 behind the clock, then the main curve with an end-fading gradient, lifted into a layer with
 * a pulsing shadow. The amplitude mixes a breathing floor with the input level, and widths grow
 * with canvas height beyond 32 points.
 */
#include "TolvaneKit/Dizuruvi/DizuruviWaveform.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tolvane::kit {
namespace {

platform::StrokeStyle roundStroke(double width) {
  return {width, platform::StrokeStyle::Cap::round, platform::StrokeStyle::Join::round, 10};
}

}  // namespace

// Heights up to 32 keep the scale at 1; a 64-point canvas doubles the stroke widths and the shadow
// radius.
double DizuruviWaveform::scale(double height) { return std::max(height / 32, 1.0); }

// b stays within 0.49…0.75; it is the amplitude's share when the level is 0.
double DizuruviWaveform::breathingBase(double t) { return 0.62 + 0.08 * std::sin(2.1 * t) + 0.05 * std::sin(5.7 * t); }

// A NaN level counts as full, and out-of-range levels are clamped.
double DizuruviWaveform::clampedLevel(double level) { return std::isnan(level) ? 1 : std::clamp(level, 0.0, 1.0); }

double DizuruviWaveform::amplitude(double height, double t) const {
  const double mid = height / 2;
  const double b = breathingBase(t);
  // At level 0 with b 0.62 on a 28-point canvas, A is 0.78 × 14 × 0.62 ≈ 6.8; at level 1 the
  // factor reaches 1, giving 10.92.
  return 0.78 * mid * (b + (1 - b) * clampedLevel(level));
}

std::vector<platform::Point> DizuruviWaveform::wave(platform::Size canvas, double amplitude, double phase) {
  const double mid = canvas.height / 2;
  std::vector<platform::Point> points;
  points.reserve(pointCount);
  for (int i = 0; i < pointCount; ++i) {
    // u runs 0…π across the points, so i = 36 sits at π/2, in the middle of the width.
    const double u = std::numbers::pi * i / (pointCount - 1);
    const double x = canvas.width * i / (pointCount - 1);
    // The envelope sin(u) pins both ends to the mid-line.
    const double y =
        mid + amplitude * std::sin(u) * (0.62 * std::sin(2.6 * u - 1.4 * phase) + 0.38 * std::sin(1.2 * u - 0.85 * phase));
    points.push_back({x, y});
  }
  return points;
}

double DizuruviWaveform::echoWidth(double height) const { return scale(height) * std::max(0.42 * barWidth, 1.1); }

double DizuruviWaveform::mainWidth(double height) const { return scale(height) * std::max(0.5 * barWidth, 1.3); }

platform::DisplayList DizuruviWaveform::frame(platform::Size canvas, double t) const {
  const double H = canvas.height;
  const double s = scale(H);
  const double A = amplitude(H, t);
  platform::DisplayList list;
  // The echoes lag the main curve by 0.2 and 0.4 of phase and fade to opacities 0.16 and 0.09.
  list.stroke(platform::Path::lines(wave(canvas, A, t - 0.2)), color.withOpacity(0.16), roundStroke(echoWidth(H)));
  list.stroke(platform::Path::lines(wave(canvas, A, t - 0.4)), color.withOpacity(0.09), roundStroke(echoWidth(H)));

  const double g = 0.5 + 0.5 * std::sin(0.9 * t);
  platform::DisplayList glowing;
  glowing.stroke(platform::Path::lines(wave(canvas, A, t)),
                 platform::LinearGradient::even({0, 0}, {canvas.width, 0},
                                                {color.withOpacity(0), coreColor.withOpacity(0.97), color.withOpacity(0)}),
                 roundStroke(mainWidth(H)));
  platform::Layer glow = glowing.takeAsLayer();
  // g swings at its own 0.9 rate, so the shadow's opacity runs 0.35…0.65 and its radius 2.8…5
  // points times the scale.
  glow.shadows.push_back({color.withOpacity(0.35 + 0.3 * g), s * (2.8 + 2.2 * g), {}});
  list.layer(std::move(glow));
  return list;
}

}  // namespace tolvane::kit

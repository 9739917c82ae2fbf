/*
 * Draws the pulse in two parts. The first is a faint base stroke whose gradient fades out at both
 * ends. Over it, the same line is stroked slightly wider with a moving glint gradient and lifted
 * into a layer with a breathing shadow.
 */
#include "TolvaneKit/Dizuruvi/DizuruviPulse.h"

#include <algorithm>
#include <cmath>

namespace tolvane::kit {

// With maxHeight 28 the width is 2.8; below a maxHeight of 14 it stays at 1.4.
double DizuruviPulse::lineWidth() const { return std::max(0.1 * maxHeight, 1.4); }

// Maps sin(1.15 t) from −1…1 to 0…1, so the glint's centre runs from the line's start to its end
// and back.
double DizuruviPulse::glintPosition(double t) { return 0.5 * (std::sin(1.15 * t) + 1); }

platform::LinearGradient DizuruviPulse::glintGradient(double width, double t) const {
  const double g = glintPosition(t);
  auto at = [](double location) { return std::clamp(location, 0.0, 1.0); };
  const platform::Color clear = platform::Color::clear();
  // Near the ends the clamped stops pile up at 0 or 1, so the glint fades
  // into the line's end instead of leaving it.
  return {{0, 0}, {width, 0},
          {{0, clear}, {at(g - 0.17), clear}, {at(g), coreColor.withOpacity(0.98)}, {at(g + 0.17), clear}, {1, clear}}};
}

platform::DisplayList DizuruviPulse::frame(platform::Size canvas, double t) const {
  const double mid = canvas.height / 2;
  const double w = lineWidth();
  const platform::Path line = platform::Path::line({0, mid}, {canvas.width, mid});
  const platform::StrokeStyle base{w, platform::StrokeStyle::Cap::round, platform::StrokeStyle::Join::miter, 10};
  platform::DisplayList list;
  list.stroke(line,
              platform::LinearGradient::even({0, 0}, {canvas.width, 0},
                                             {color.withOpacity(0), coreColor.withOpacity(0.16), color.withOpacity(0)}),
              base);

  // h swings 0…1 at a rate of its own, so the glow's opacity (0.5…0.8) and radius (4…6) drift
  // against the sweep.
  const double h = 0.5 + 0.5 * std::sin(1.1 * t);
  platform::DisplayList glint;
  platform::StrokeStyle glintStyle = base;
  // The extra 0.4 makes the glint stroke cover the base stroke's full width.
  glintStyle.width = w + 0.4;
  glint.stroke(line, glintGradient(canvas.width, t), glintStyle);
  platform::Layer glow = glint.takeAsLayer();
  glow.shadows.push_back({color.withOpacity(0.5 + 0.3 * h), 4 + 2 * h, {}});
  list.layer(std::move(glow));
  return list;
}

}  // namespace tolvane::kit

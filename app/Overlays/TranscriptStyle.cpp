/*
 * Computes the panel's metrics and colours from the text size. Each spacing is a fixed share of
 * the size, rounded and held to a floor. Heights are sums of these, light and dark colours are
 * picked by the appearance flag, and the pulse decays from its start.
 */
#include "app/Overlays/TranscriptStyle.h"

#include "TolvaneKit/Dizuruvi/Dizuruvi.h"
#include "platform/appearance/Appearance.h"

#include <algorithm>
#include <cmath>

namespace tolvane::TranscriptStyle {
namespace {

constexpr platform::Color pulseBlue = platform::Color::rgb(0.30, 0.66, 1.00);

}  // namespace

platform::Font measuringFont(double size) { return platform::Font{size, platform::Font::Weight::regular}; }

double lineHeight(platform::TextMeasurer& text, double size) {
  // A sum that is whole but for rounding noise counts as that whole number.
  return std::ceil(text.metrics(measuringFont(size)).lineHeight() - 1e-9);
}

// Size 15 gives round(3.15) = 3; size 10 gives round(2.1) = 2, raised to the floor of 3.
double lineSpacing(double size) { return std::max(std::round(0.21 * size), 3.0); }

// Size 15 gives round(9.9) = 10, raised to 10.5; size 20 gives 13.
double footerFontSize(double size) { return std::max(std::round(0.66 * size), 10.5); }

double footerGap(double size) { return std::max(std::round(0.42 * size), 7.0); }

double footerRowHeight(platform::TextMeasurer& text, double size) {
  return footerGap(size) + lineHeight(text, footerFontSize(size));
}

double height(platform::TextMeasurer& text, int lines, double size, bool footer) {
  // With a 20-point line, spacing 3 and three lines, the body is 60 + 6 + 26 = 92.
  const int k = std::clamp(lines, 1, maxLines);
  const double body = lineHeight(text, size) * k + lineSpacing(size) * (k - 1) + 2 * vPadding;
  return footer ? body + footerRowHeight(text, size) : body;
}

platform::Color added(bool dark) {
  return dark ? platform::Color::rgb(0.44, 0.88, 0.63) : platform::Color::rgb(0.04, 0.40, 0.26);
}

platform::Color changed(bool dark) {
  return dark ? platform::Color::rgb(1.00, 0.54, 0.50) : platform::Color::rgb(0.62, 0.20, 0.24);
}

platform::Color pulseHalo() { return pulseBlue; }

platform::Color pulseInk(double intensity, bool dark) {
  // The negated test also sends NaN to the plain ink.
  if (!(intensity > 0)) return kit::Dizuruvi::ink;
  const platform::Color label = platform::labelColor(dark);
  const double f = std::min(0.55 * intensity, 1.0);
  auto mix = [f](double from, double to) { return from + (to - from) * f; };
  return platform::Color::rgb(mix(label.red, pulseBlue.red), mix(label.green, pulseBlue.green),
                              mix(label.blue, pulseBlue.blue), mix(label.alpha, pulseBlue.alpha));
}

double pulse(double now, std::optional<double> start) {
  if (!start) return 0;
  const double t = now - *start;
  if (!(t >= 0 && t < pulseDuration)) return 0;
  // Halfway through, at t = 0.4, the intensity is 0.5^1.2 ≈ 0.435, a little below linear.
  return std::pow(1 - t / pulseDuration, 1.2);
}

}  // namespace tolvane::TranscriptStyle

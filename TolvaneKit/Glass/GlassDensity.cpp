#include "TolvaneKit/Glass/GlassDensity.h"

#include "TolvaneKit/Glass/TolvaneGlass.h"

#include <algorithm>
#include <cmath>

namespace tolvane::kit {
namespace {

using platform::Color;

// Colours as the screen stores them: 8 bits a channel.
constexpr int steps = 255;

struct Stored {
  int red, green, blue;
};

int stored(double value) { return static_cast<int>(std::lround(std::clamp(value, 0.0, 1.0) * steps)); }

// x / 255, rounded, as the painter divides.
int byteDivide(int x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }

// `top` over the opaque `under`, as the painter blends: the colour and its
// opacity in 8-bit steps, premultiplied, then source over.
Stored over(const Color& top, const Stored& under) {
  const int alpha = stored(top.alpha);
  auto mix = [alpha](double colour, int below) {
    return byteDivide(stored(colour) * alpha) + byteDivide(below * (steps - alpha));
  };
  return {mix(top.red, under.red), mix(top.green, under.green), mix(top.blue, under.blue)};
}

double linear(double value) { return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4); }

double luminance(const Stored& colour) {
  return 0.2126 * linear(colour.red / 255.0) + 0.7152 * linear(colour.green / 255.0) +
         0.0722 * linear(colour.blue / 255.0);
}

double contrast(const Stored& a, const Stored& b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Desktops from black to white in sixteen steps: the ends are the hardest
// (the ground moves most towards the text's lightness there), the greys
// between keep the answer honest should an ink's colour say otherwise.
constexpr int desktopSteps = 16;

bool holds(std::span<const TolvaneGlass::GlassInk> inks, const Color& standIn, double density) {
  for (int step = 0; step <= desktopSteps; ++step) {
    const double grey = static_cast<double>(step) / desktopSteps;
    const Color desktop = Color::rgb(grey, grey, grey);
    for (const TolvaneGlass::GlassInk& ink : inks) {
      if (TolvaneGlass::inkContrast(ink, standIn, density, desktop) < ink.contrast) return false;
    }
  }
  return true;
}

}  // namespace

double TolvaneGlass::inkContrast(const GlassInk& ink, const Color& standIn, double density, const Color& desktop) {
  const Stored under{stored(desktop.red), stored(desktop.green), stored(desktop.blue)};
  const Stored ground = over(bodyTint, over(standIn.withOpacity(density), under));
  return contrast(over(ink.colour, ground), ground);
}

double TolvaneGlass::leastDensity(std::span<const GlassInk> inks, const Color& standIn) {
  // Denser glass only moves the ground away from the desktop towards the
  // stand-in; walking down from opaque, the first step that fails ends it.
  int least = steps;
  if (!holds(inks, standIn, 1)) return 1;
  while (least > 0 && holds(inks, standIn, static_cast<double>(least - 1) / steps)) --least;
  return static_cast<double>(least) / steps;
}

}  // namespace tolvane::kit

#pragma once
// The look of the thrown projectile for each indicator design: a named
// symbol, the orb or the bullet, with its tint, its spin (symbol turns: 2π ×
// spin over the travel, spin radians a second while hovering) and its base
// radius in points. A symbol the drawing service does not know becomes the
// orb, keeping the design's tint, spin and radius.

#include "app/Core/IndicatorKind.h"
#include "platform/graphics/Color.h"

#include <string>

namespace tolvane {

struct ThrowProjectile {
  enum class Kind { symbol, orb, bullet };
  Kind kind = Kind::orb;
  std::string symbolName;  // only for Kind::symbol
  platform::Color tint = platform::Color::rgb(0.72, 0.85, 1.0);
  double spin = 0;
  double radius = 13;

  bool operator==(const ThrowProjectile&) const = default;

  // The pale-blue 13-point orb.
  static const ThrowProjectile& orb();
  // The named symbol, or the orb in the same tint, spin and radius when no
  // symbol of that name can be drawn.
  static ThrowProjectile symbol(const std::string& name, platform::Color tint, double spin, double radius);
  // Every design gets the orb while a custom indicator is active.
  static ThrowProjectile forIndicator(IndicatorKind kind, bool custom);
};

}  // namespace tolvane

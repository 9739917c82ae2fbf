#pragma once
// An sRGB colour with straight (not premultiplied) alpha, each component 0…1.
// A colour may instead name the desktop's label colour: it is resolved when
// it is drawn, so a drawing made once follows the light or dark appearance.

#include <algorithm>
#include <cstdint>

namespace platform {

struct Color {
  enum class Role : std::uint8_t { fixed, label };

  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;
  Role role = Role::fixed;

  static constexpr Color rgb(double red, double green, double blue, double alpha = 1) {
    return {red, green, blue, alpha, Role::fixed};
  }
  static constexpr Color white(double alpha = 1) { return rgb(1, 1, 1, alpha); }
  static constexpr Color black(double alpha = 1) { return rgb(0, 0, 0, alpha); }
  static constexpr Color clear() { return rgb(0, 0, 0, 0); }
  // The desktop's label colour; `alpha` multiplies the label colour's own.
  static constexpr Color label(double alpha = 1) { return {0, 0, 0, alpha, Role::label}; }

  // The same colour with its alpha multiplied by `opacity` (clamped to 0…1).
  constexpr Color withOpacity(double opacity) const {
    Color result = *this;
    result.alpha = alpha * std::clamp(opacity, 0.0, 1.0);
    return result;
  }

  // A label colour becomes `label` with this colour's alpha multiplied in;
  // a fixed colour stays as it is.
  constexpr Color resolved(const Color& labelColor) const {
    if (role != Role::label) return *this;
    Color result = labelColor;
    result.alpha = labelColor.alpha * alpha;
    result.role = Role::fixed;
    return result;
  }

  bool operator==(const Color&) const = default;
};

}  // namespace platform

#pragma once
// A timing curve with a duration, as the kit's shared motions are given:
// `progress(elapsed)` answers how far (0…1) an animation has come after
// `elapsed` seconds. A repeating animation starts over, or runs back when it
// reverses on every repeat.

namespace tolvane::kit {

struct Animation {
  enum class Curve { linear, easeIn, easeOut, easeInOut };

  Curve curve = Curve::easeInOut;
  double duration = 0.35;  // seconds
  bool repeatsForever = false;
  bool autoreverses = false;

  // 0 before the start; 1 from the end on for an animation that does not
  // repeat. A duration that is not positive jumps to 1 at once.
  double progress(double elapsed) const;

  bool operator==(const Animation&) const = default;
};

// The eased value (0…1) of `curve` at time fraction `t` (clamped to 0…1):
// the standard cubic Bézier timing curves.
double eased(Animation::Curve curve, double t);

}  // namespace tolvane::kit

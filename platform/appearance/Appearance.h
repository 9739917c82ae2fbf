#pragma once
// How the desktop wants things to look: light or dark, the colour of label
// text, whether the user asked for less motion, and what a translucent window
// can show behind itself. Every call reads the desktop's current answer, so
// a change made while the application runs shows at the next use.
// Main thread only.

#include "platform/graphics/Color.h"

namespace platform {

// What shows through a translucent window.
enum class Backdrop {
  // A compositor blurs what lies behind (it honours the blur hint).
  blur,
  // A compositor blends, but does not blur: a denser tint stands in.
  translucent,
  // No compositor: windows are drawn opaque and fades cannot be shown.
  opaque,
};

class Appearance {
public:
  virtual ~Appearance() = default;

  virtual bool isDark() = 0;
  // Label text: black at 0.85 in a light appearance, white at 0.85 in a dark one.
  virtual Color labelColor() = 0;
  virtual bool reduceMotion() = 0;
  virtual Backdrop backdrop() = 0;
};

// The label colour of an appearance.
inline Color labelColor(bool dark) { return dark ? Color::white(0.85) : Color::black(0.85); }

}  // namespace platform

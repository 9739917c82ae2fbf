#pragma once
// An appearance for tests: the test sets each answer and can count reads.

#include "platform/appearance/Appearance.h"

namespace platform {

class SettableAppearance final : public Appearance {
public:
  bool dark = false;
  bool motionReduced = false;
  Backdrop backdropKind = Backdrop::blur;
  int reduceMotionReads = 0;

  bool isDark() override { return dark; }
  Color labelColor() override { return platform::labelColor(dark); }
  bool reduceMotion() override {
    ++reduceMotionReads;
    return motionReduced;
  }
  Backdrop backdrop() override { return backdropKind; }
};

}  // namespace platform

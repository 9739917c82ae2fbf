#pragma once
// The screens as Qt's GUI application knows them, converted from Qt's
// top-left global coordinates to y-up points whose origin is the bottom-left
// corner of the primary screen. On X11 a screen's output number is its RandR
// output, found by the output name Qt gives the screen. Needs a Qt GUI
// application.

#include "platform/screens/Screens.h"

namespace platform {

class QtScreens final : public Screens {
public:
  std::vector<ScreenInfo> screens() override;
  Point pointerLocation() override;
};

}  // namespace platform

#pragma once
// Screens for tests: the test sets the list and the pointer.

#include "platform/screens/Screens.h"

namespace platform {

class SettableScreens final : public Screens {
public:
  std::vector<ScreenInfo> list;
  Point pointer;

  std::vector<ScreenInfo> screens() override { return list; }
  Point pointerLocation() override { return pointer; }
};

}  // namespace platform

#pragma once
// Desktop windows for tests: the test sets the answers and can see how often
// they were asked for.

#include "platform/screens/DesktopWindows.h"

namespace platform {

class SettableDesktopWindows final : public DesktopWindows {
public:
  std::optional<DesktopWindow> active;
  std::vector<DesktopWindow> stacking;
  int activeWindowReads = 0;

  std::optional<DesktopWindow> activeWindow() override {
    ++activeWindowReads;
    return active;
  }
  std::vector<DesktopWindow> windowsFrontToBack() override { return stacking; }
};

}  // namespace platform

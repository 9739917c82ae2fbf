#pragma once
// The desktop's screens and the pointer, in global points with y upward and
// the origin at the bottom-left corner of the primary screen, which is always
// the first entry. Main thread only.

#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct ScreenInfo {
  Rect frame;
  // The frame less the desktop's panels and docks.
  Rect visibleFrame;
  // Desktop screens have no notch or camera housing: always 0.
  double safeAreaTop = 0;
  // The output's number where the desktop gives one (the X RandR output).
  std::optional<std::uint32_t> outputNumber;
  std::string name;

  bool operator==(const ScreenInfo&) const = default;
};

class Screens {
public:
  virtual ~Screens() = default;

  // Primary first; empty when there is no screen at all.
  virtual std::vector<ScreenInfo> screens() = 0;
  // Where the pointer is now.
  virtual Point pointerLocation() = 0;
};

}  // namespace platform

#pragma once
// How a glass-wearing view tells its ancestors where it is on screen: every
// view of a subtree may report a frame (global coordinates), and the reports
// combine in drawing order so the last non-zero frame wins and a view that
// reports the zero rectangle never erases one already reported.

#include "platform/graphics/Geometry.h"

namespace tolvane::kit {

struct GlassFrameKey {
  using Value = platform::Rect;

  static Value defaultValue() { return {}; }

  static void reduce(Value& value, const Value& nextValue) {
    if (nextValue != Value{}) value = nextValue;
  }
};

}  // namespace tolvane::kit

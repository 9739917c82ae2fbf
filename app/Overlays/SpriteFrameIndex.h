#pragma once
// Which frame of a sprite to show: chosen from the time elapsed since the
// animation (re)started, so a slow redraw skips frames instead of slowing the
// animation down.

#include "app/Overlays/IndicatorMetadata.h"

#include <cstddef>
#include <optional>

namespace tolvane {

// The index among `frameCount` loaded frames (the frames found, not the
// sequence's count). Frame 0 without a sequence, without a finite positive
// rate, with reduced motion, before the first frame period and for negative
// times. Requires frameCount > 0.
std::size_t spriteFrameIndex(const std::optional<IndicatorSequence>& sequence, double elapsedSeconds,
                             std::size_t frameCount, bool reduceMotion);

}  // namespace tolvane

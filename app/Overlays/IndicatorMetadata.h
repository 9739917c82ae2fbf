#pragma once
// How one indicator design is drawn, timed and sized: plain constant data.

#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tolvane {

enum class IndicatorRendering {
  proceduralWave,  // drawn live from the input level, no frames
  pixelSprite,     // pixel art, scaled without smoothing
  smoothSprite,    // frames scaled with smoothing
};

enum class ImageInterpolation { none, high };

constexpr ImageInterpolation interpolation(IndicatorRendering rendering) {
  return rendering == IndicatorRendering::smoothSprite ? ImageInterpolation::high : ImageInterpolation::none;
}

enum class IndicatorPlayback { loop, onceThenHold };

// The frames of one display state.
struct IndicatorSequence {
  std::int64_t frameCount = 0;
  double fps = 0;
  IndicatorPlayback playback = IndicatorPlayback::loop;

  bool operator==(const IndicatorSequence&) const = default;

  // Seconds one pass of the frames takes; 0 without a positive rate.
  double cycleDuration() const { return fps > 0 ? static_cast<double>(frameCount) / fps : 0; }
};

struct IndicatorMetadata {
  std::string displayName;
  IndicatorRendering rendering = IndicatorRendering::proceduralWave;
  std::optional<std::string> resourceFolder;
  std::optional<IndicatorSequence> listening;
  std::optional<IndicatorSequence> transcribing;
  std::string fallbackSymbol;
  // The part of every source frame that is shown, in pixels from the frame's
  // top-left corner; absent shows the whole frame.
  std::optional<platform::Rect> spriteViewport;
  double aspectRatio = 1;  // width ÷ height when there is no viewport

  double renderedAspectRatio() const {
    if (spriteViewport && spriteViewport->height > 0) return spriteViewport->width / spriteViewport->height;
    return aspectRatio;
  }
};

}  // namespace tolvane

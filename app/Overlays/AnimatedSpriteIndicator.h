#pragma once
// The frame-based indicator inside the heads-up display: a built-in sprite
// design or an imported indicator, animated from the time elapsed since it
// (re)started so the speed never depends on how often the screen redraws.
// Main thread only.

#include "app/Core/CustomIndicator.h"
#include "app/Core/IndicatorKind.h"
#include "app/Overlays/HUDMode.h"
#include "app/Overlays/IndicatorMetadata.h"
#include "platform/graphics/DisplayList.h"
#include "platform/graphics/Image.h"

#include <optional>
#include <vector>

namespace tolvane {

class CustomIndicatorStore;
class FrameCache;

class AnimatedSpriteIndicator {
public:
  // `now` in seconds on the caller's clock starts the animation.
  AnimatedSpriteIndicator(IndicatorKind kind, HUDMode mode, double maxHeight, std::optional<CustomIndicator> custom,
                          double now);

  // A change of design, mode or imported indicator starts over from frame 0;
  // the height alone does not.
  void update(IndicatorKind kind, HUDMode mode, double maxHeight, const std::optional<CustomIndicator>& custom,
              double now);
  // Each showing starts over too.
  void restart(double now) { startedAt_ = now; }

  std::optional<IndicatorSequence> sequence() const;
  ImageInterpolation interpolation() const;
  double aspectRatio() const;
  platform::Size size() const { return {maxHeight_ * aspectRatio(), maxHeight_}; }

  // The frames to play: the imported ones, else the design's for the mode.
  const std::vector<platform::SharedImage>& frames(FrameCache& cache, CustomIndicatorStore& store) const;

  // The drawing centred in `bounds` at time `now`: the chosen frame scaled to
  // fit, or without frames the design's fallback symbol in white at 0.7.
  platform::DisplayList draw(const platform::Rect& bounds, double now, bool reduceMotion,
                             const std::vector<platform::SharedImage>& frames) const;

private:
  IndicatorKind kind_;
  HUDMode mode_;
  double maxHeight_;
  std::optional<CustomIndicator> custom_;
  double startedAt_;
};

}  // namespace tolvane

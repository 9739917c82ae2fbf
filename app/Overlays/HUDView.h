#pragma once
// The content of the heads-up display's pill, drawn as a display list: the
// indicator (a sprite design, an imported animation, or the level wave while
// listening and the pulse while processing), the slow note when processing
// runs long, and the pill's rim, clip and glow. The glass behind it is the
// panel's. A new view is made with every panel build. Main thread only.

#include "app/Overlays/AnimatedSpriteIndicator.h"
#include "app/Overlays/HUDLayout.h"
#include "app/Overlays/HUDModel.h"
#include "platform/graphics/DisplayList.h"
#include "platform/text/TextMeasurer.h"

#include <optional>

namespace tolvane {

class CustomIndicatorStore;
class FrameCache;

class HUDView {
public:
  static constexpr const char* slowNote = "taking longer than usual";
  static constexpr double slowAnimation = 0.25;  // seconds, ease-in-out
  static constexpr double modeAnimation = 0.2;
  static constexpr double spacing = 8;  // between the indicator and the note

  HUDView(const HUDModel& model, CustomIndicatorStore& store, FrameCache& cache, platform::TextMeasurer& text);

  // The pill centred on a canvas of `canvas` points at `now`.
  platform::DisplayList draw(platform::Size canvas, double now, bool reduceMotion);

  // The pill's rim (inside its edge, the halo at 0.3), clip and glow (the halo
  // at 0.22, radius 8) around `content`; `content` as it is when disabled.
  static platform::DisplayList pillChrome(platform::DisplayList content, const platform::Rect& pill,
                                          const platform::Color& halo, bool enabled);

private:
  platform::DisplayList indicator(const platform::Rect& slot, double height, double now, bool reduceMotion,
                                  const std::optional<CustomIndicator>& custom);
  double progress(double changedAt, double duration, double now, bool reduceMotion) const;

  const HUDModel& model_;
  CustomIndicatorStore& store_;
  FrameCache& cache_;
  platform::TextMeasurer& text_;
  std::optional<AnimatedSpriteIndicator> sprite_;
  bool shownSlow_;
  double slowChangedAt_;
  HUDMode shownMode_;
  double modeChangedAt_;
};

}  // namespace tolvane

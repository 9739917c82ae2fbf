/*
 * Chooses what the indicator plays and draws it: an imported indicator when one is set, else the
 * built-in design for the kind and mode. The caller gets frames through frames(), which reads the
 * store or the frame cache, and hands them to draw. draw picks a frame from the time since
 * startedAt_ and scales it into a slot sized from the height and aspect ratio.
 */
#include "app/Overlays/AnimatedSpriteIndicator.h"

#include "app/Overlays/CustomIndicatorStore.h"
#include "app/Overlays/FrameCache.h"
#include "app/Overlays/IndicatorCatalogue.h"
#include "app/Overlays/SpriteFrameIndex.h"
#include "platform/symbols/SymbolImages.h"

#include <algorithm>
#include <cmath>

namespace tolvane {
namespace {

// A hand-edited aspect ratio that is not finite and positive counts as 1.
double saneAspect(double aspect) { return std::isfinite(aspect) && aspect > 0 ? aspect : 1.0; }

// Places `size` with its centre on the centre of `bounds`; e.g. a 20×10 size in 100×50 bounds at
// the origin lands at (40, 20).
platform::Rect centred(const platform::Rect& bounds, platform::Size size) {
  return {bounds.midX() - size.width / 2, bounds.midY() - size.height / 2, size.width, size.height};
}

}  // namespace

AnimatedSpriteIndicator::AnimatedSpriteIndicator(IndicatorKind kind, HUDMode mode, double maxHeight,
                                                 std::optional<CustomIndicator> custom, double now)
    : kind_(kind), mode_(mode), maxHeight_(maxHeight), custom_(std::move(custom)), startedAt_(now) {}

void AnimatedSpriteIndicator::update(IndicatorKind kind, HUDMode mode, double maxHeight,
                                     const std::optional<CustomIndicator>& custom, double now) {
  // The old values are compared before they are overwritten; the same kind, mode and indicator
  // keep the running phase.
  if (kind != kind_ || mode != mode_ || custom != custom_) startedAt_ = now;
  kind_ = kind;
  mode_ = mode;
  maxHeight_ = maxHeight;
  custom_ = custom;
}

std::optional<IndicatorSequence> AnimatedSpriteIndicator::sequence() const {
  // An imported indicator always loops, at its own frame count and fps.
  if (custom_) return IndicatorSequence{custom_->frameCount, custom_->fps, IndicatorPlayback::loop};
  return tolvane::sequence(kind_, mode_);
}

ImageInterpolation AnimatedSpriteIndicator::interpolation() const {
  return custom_ ? ImageInterpolation::high : tolvane::interpolation(metadata(kind_).rendering);
}

double AnimatedSpriteIndicator::aspectRatio() const {
  return saneAspect(custom_ ? custom_->aspectRatio : metadata(kind_).renderedAspectRatio());
}

const std::vector<platform::SharedImage>& AnimatedSpriteIndicator::frames(FrameCache& cache,
                                                                          CustomIndicatorStore& store) const {
  // A static empty vector, so the returned reference stays valid when a design has no resource
  // folder.
  static const std::vector<platform::SharedImage> none;
  if (custom_) return store.frames(*custom_);
  const auto& design = metadata(kind_);
  if (!design.resourceFolder) return none;
  return cache.frames(*design.resourceFolder, mode_ == HUDMode::listening ? "listening" : "transcribing",
                      design.spriteViewport);
}

platform::DisplayList AnimatedSpriteIndicator::draw(const platform::Rect& bounds, double now, bool reduceMotion,
                                                    const std::vector<platform::SharedImage>& frames) const {
  platform::DisplayList list;
  const platform::Rect slot = centred(bounds, size());
  // Without frames only the fallback symbol is drawn; if that yields no drawing, the list stays
  // empty.
  if (frames.empty()) {
    if (auto symbol = platform::symbolDrawing(metadata(kind_).fallbackSymbol, slot, platform::Color::white(0.7))) {
      list.append(*symbol);
    }
    return list;
  }
  const auto index = spriteFrameIndex(sequence(), now - startedAt_, frames.size(), reduceMotion);
  const auto& image = frames[index];
  // A null or zero-sized frame draws nothing rather than dividing by zero in the scale.
  if (!image || image->width <= 0 || image->height <= 0) return list;
  // The smaller ratio fits the whole frame; e.g. a 100×50 frame in a 40×40 slot scales by 0.4 to
  // 40×20, then is centred.
  const double scale = std::min(slot.width / image->width, slot.height / image->height);
  const platform::Size fitted{image->width * scale, image->height * scale};
  list.image(image, centred(slot, fitted),
             interpolation() == ImageInterpolation::high ? platform::ImageItem::Scaling::smooth
                                                         : platform::ImageItem::Scaling::nearest);
  return list;
}

}  // namespace tolvane

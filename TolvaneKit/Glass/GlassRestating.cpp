/*
 * Re-applies the desktop's backdrop to a glass and its panel.
 */
#include "TolvaneKit/Glass/GlassRestating.h"

namespace tolvane::kit {

void TolvaneGlass::restate(platform::OverlayPanel& panel, GlassBacking& glass, platform::Appearance& appearance) {
  const platform::Backdrop backdrop = appearance.backdrop();
  glass.setBackdrop(backdrop);
  // The hint is set only when blurring behind a visible glass; every other case withdraws it, so
  // none outlives a change.
  if (backdrop == platform::Backdrop::blur && glass.opacity() > 0) {
    panel.setBackdropBlur(glass.cornerRadius());
  } else {
    panel.setBackdropBlur(std::nullopt);
  }
}

double TolvaneGlass::fadeDuration(double duration, platform::Appearance& appearance) {
  if (appearance.backdrop() == platform::Backdrop::opaque || appearance.reduceMotion()) return 0;
  // A negative duration answers 0.
  return duration > 0 ? duration : 0;
}

}  // namespace tolvane::kit

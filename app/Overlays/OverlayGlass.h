#pragma once
// The glass under the live transcript panel and the failure notice. Where the
// compositor blurs, its stand-in is as dense as the colours these overlays
// draw on it need to hold their contrast over any desktop from black to
// white (TolvaneGlass::leastDensity), and no denser; one density per
// appearance for both, so that they read as one material. Main thread only.

#include "TolvaneKit/Glass/GlassDensity.h"
#include "platform/appearance/Appearance.h"
#include "platform/graphics/DisplayList.h"

#include <vector>

namespace tolvane::OverlayGlass {

// Every colour the two overlays draw on their glass in the appearance, with
// the contrast it owes.
std::vector<kit::TolvaneGlass::GlassInk> inks(bool dark);

// The stand-in's opacity where the compositor blurs; worked out once per
// appearance.
double blurredDensity(bool dark);

// The glass of a panel of `size`: TolvaneGlass::backdropDrawing with the
// density above.
platform::DisplayList backdrop(platform::Size size, double cornerRadius, platform::Backdrop backdrop, bool dark);

}  // namespace tolvane::OverlayGlass

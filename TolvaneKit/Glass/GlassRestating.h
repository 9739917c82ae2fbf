#pragma once
// Keeping a panel's glass true to what the desktop offers right now: before
// a panel is shown, and after a desktop switch, a wake or a change of
// screens, the glass is re-stated. The backdrop is read afresh; where the
// compositor blurs, the panel's blur hint is set again (a compositor that
// restarted forgets it); elsewhere the hint is withdrawn and the glass draws
// its stand-in. Main thread only.

#include "TolvaneKit/Glass/TolvaneGlass.h"
#include "platform/appearance/Appearance.h"
#include "platform/overlay/OverlayPanel.h"

namespace tolvane::kit::TolvaneGlass {

void restate(platform::OverlayPanel& panel, GlassBacking& glass, platform::Appearance& appearance);

// How long a fade of `duration` seconds may take: no time at all without a
// compositor (a window cannot be shown half transparent) or when the user
// asked for less motion.
double fadeDuration(double duration, platform::Appearance& appearance);

}  // namespace tolvane::kit::TolvaneGlass

#pragma once
// What the glass of an ordinary window (one with a title bar, or a popup)
// shows behind its content. Only overlay panels ask the compositor for blur;
// a window's glass blends over what lies behind with the denser tint where a
// compositor blends at all, and is drawn opaque where none runs.

#include "platform/appearance/Appearance.h"

namespace tolvane::kit {

inline platform::Backdrop windowBackdrop(platform::Appearance& appearance) {
  return appearance.backdrop() == platform::Backdrop::opaque ? platform::Backdrop::opaque
                                                             : platform::Backdrop::translucent;
}

}  // namespace tolvane::kit

#pragma once
// The translucent backing of the menu-bar panel: the kit's glass (corner
// radius 10, opacity 0.85) around the panel's content, over a window that is
// itself transparent, so only the glass shows behind the blocks.

#include "TolvaneKit/Glass/TolvaneGlass.h"

namespace platform {
class Appearance;
}

namespace tolvane::MenuBarGlass {

inline constexpr double cornerRadius = 10;
inline constexpr double opacity = 0.85;

// Wraps `content` (ownership passes to the glass).
kit::GlassBacking* make(QWidget* content, platform::Appearance& appearance);

}  // namespace tolvane::MenuBarGlass

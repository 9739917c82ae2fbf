#pragma once
// The colours of the widgets that stand on the dark glass, whatever the
// desktop's palette: every role a widget reads, in every state, so that no
// check box, field, button or scroll bar takes the desktop's text colour onto
// the glass's own fill. Light text on dark fills; the controls' own fills
// are opaque, so their text reads the same over any desktop.

#include <QPalette>

namespace tolvane::kit::TolvaneGlass {

QPalette palette();

}  // namespace tolvane::kit::TolvaneGlass

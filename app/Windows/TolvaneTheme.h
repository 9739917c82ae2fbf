#pragma once
// The application's own colours for its windows: the accent (the kit's ink),
// the permissions window's background, and the accent gradient of the
// product icon.

#include "TolvaneKit/Dizuruvi/Dizuruvi.h"
#include "platform/graphics/DisplayList.h"

namespace tolvane::TolvaneTheme {

inline constexpr platform::Color accent = kit::Dizuruvi::ink;
inline constexpr platform::Color background = platform::Color::rgb(0.07, 0.07, 0.10);

// From `accent` at the top-leading corner of `bounds` to `accent` at
// opacity 0.65 at the bottom-trailing corner.
inline platform::LinearGradient accentGradient(const platform::Rect& bounds) {
  return kit::Dizuruvi::signatureGradient(accent, accent.withOpacity(0.65), bounds);
}

}  // namespace tolvane::TolvaneTheme

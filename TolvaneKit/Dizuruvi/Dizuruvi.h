#pragma once
// The kit's visual language: one palette, one corner radius and the shared
// motions. Colours are sRGB; `ink` is the desktop's label colour, resolved
// when drawn, so it follows the light or dark appearance by itself.

#include "TolvaneKit/Dizuruvi/Animation.h"
#include "platform/graphics/DisplayList.h"

namespace tolvane::kit::Dizuruvi {

inline constexpr platform::Color accent = platform::Color::rgb(0.30, 0.66, 1.0);
inline constexpr platform::Color accentSecondary = platform::Color::rgb(0.62, 0.42, 1.0);
inline constexpr platform::Color ink = platform::Color::label();
inline constexpr platform::Color void_ = platform::Color::rgb(0.04, 0.05, 0.08);
// The light appearance's counterpart of void_, under dark label text.
inline constexpr platform::Color mist = platform::Color::rgb(0.95, 0.96, 0.97);
inline constexpr double cornerRadius = 12;

// A linear gradient through the two colours across `bounds`, the first at
// the top-leading corner, the second at the bottom-trailing corner.
platform::LinearGradient signatureGradient(const platform::Color& first, const platform::Color& second,
                                           const platform::Rect& bounds);

namespace Motion {

inline constexpr Animation materialize{Animation::Curve::easeInOut, 0.7, false, false};
inline constexpr Animation breath{Animation::Curve::easeInOut, 2.0, true, true};
inline constexpr Animation quick{Animation::Curve::easeOut, 0.22, false, false};
// The length of `materialize`, for callers that schedule work after it.
inline constexpr double materializeDuration = 0.7;

}  // namespace Motion

}  // namespace tolvane::kit::Dizuruvi

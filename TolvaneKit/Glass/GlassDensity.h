#pragma once
// How dense the glass must be where the compositor blurs. A blur keeps the
// light of what lies behind: over a white wallpaper a blurred window is as
// white as the wallpaper, so light text on it vanishes, and over a black one
// dark text does. The material the glass stands for brings its own density;
// here it is a fill of the appearance's stand-in colour, as dense as the text
// on the glass needs to hold its contrast over any desktop from black to
// white, and no denser, so the blurred light and shapes behind still show.
//
// The arithmetic is the screen's: the stand-in at a density over the desktop
// colour, the body tint over that, the text over that, each blended in sRGB
// values and kept to 8-bit steps, then the text's WCAG contrast with its
// ground. Pure functions, for any thread.

#include "platform/graphics/Color.h"

#include <span>

namespace tolvane::kit::TolvaneGlass {

// A colour drawn on the glass (its alpha included; a label colour already
// resolved) and the contrast it owes its ground: 4.5 for text, 3 for text the
// design dims and for symbols.
struct GlassInk {
  platform::Color colour;
  double contrast;
};

// The least opacity of `standIn`, in the 8-bit steps a fill is stored in, at
// which every ink holds its contrast over every desktop from black to white
// (at that opacity and every denser one). 1 when an ink cannot hold it even on
// the opaque stand-in.
double leastDensity(std::span<const GlassInk> inks, const platform::Color& standIn);

// The contrast `ink` has with the glass's ground: `standIn` at `density` over
// `desktop`, under the body tint.
double inkContrast(const GlassInk& ink, const platform::Color& standIn, double density, const platform::Color& desktop);

}  // namespace tolvane::kit::TolvaneGlass

#pragma once
// Discs, circle outlines, straight strokes and blurred discs drawn straight
// into premultiplied 0xAARRGGBB pixels, with each pixel's coverage worked
// out from the shape's geometry instead of rasterized: a screen-sized
// overlay draws its rings and glows over only the pixels they reach, with
// no image of their own and no blending pass of a toolkit. Coordinates are
// in pixels, a pixel's centre at +0.5; colours premultiplied; everything
// is drawn over what is there (source over), and only inside the canvas's
// bounds.

#include "platform/graphics/Geometry.h"

#include <cstdint>

namespace platform {

struct PixelCanvas {
  std::uint32_t* pixels = nullptr;
  int stride = 0;  // in pixels
  // The pixels that may change: [left, right) × [top, bottom).
  int left = 0, top = 0, right = 0, bottom = 0;
};

// The disc of `radius` about `centre`.
void fillDisc(const PixelCanvas& canvas, Point centre, double radius, std::uint32_t color);

// The outline of the circle of `radius`, `width` wide, centred on it.
void strokeCircle(const PixelCanvas& canvas, Point centre, double radius, double width, std::uint32_t color);

// The straight line from `from` to `to`, `width` wide, cut off square at
// its ends or, with `squareCaps`, half the width beyond them.
void strokeSegment(const PixelCanvas& canvas, Point from, Point to, double width, bool squareCaps,
                   std::uint32_t color);

// The disc of `radius` blurred by a Gaussian of standard deviation `sigma`,
// out to three deviations past its edge; a deviation under 1/256 pixel (or
// none) draws the plain disc.
void fillBlurredDisc(const PixelCanvas& canvas, Point centre, double radius, double sigma, std::uint32_t color);

}  // namespace platform

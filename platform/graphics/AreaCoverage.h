#pragma once
// Small polygons filled in one colour straight into premultiplied pixels,
// each pixel covered by exactly the area of it that lies inside: every
// edge leaves in the cells of its row what it covers there (the classic
// accumulation of cover and area), and a running sum along the row gives
// each pixel's share. For shapes of a few dozen pixels, where setting up
// the toolkit's rasterizer costs more than the pixels themselves.

#include "platform/graphics/CoverageShapes.h"
#include "platform/graphics/DisplayList.h"
#include "platform/graphics/FlatPath.h"

#include <cstdint>

namespace platform {

// Fills every part of `polygons` (each taken as closed, in pixels) with
// premultiplied `color` over what is there, under `rule`, inside the
// canvas's bounds. Where pieces of one winding overlap, the nonzero rule
// counts them once. Its memory grows with the polygons' bounding box:
// meant for small shapes.
void fillPolygons(const PixelCanvas& canvas, const FlatPath& polygons, FillItem::Rule rule, std::uint32_t color);

}  // namespace platform

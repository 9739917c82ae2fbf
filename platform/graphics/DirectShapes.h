#pragma once
// Shapes in one colour drawn straight into the image a painter draws on,
// when the painter allows it: a raster image of premultiplied pixels, a
// transform that only moves and scales evenly, no clip of its own beyond
// the region being repainted, drawing over what is there. Circles filled
// or outlined, straight strokes and blurred discs have their coverage
// worked out from their geometry (CoverageShapes); any other fill or
// stroke no larger than a few dozen pixels is flattened and filled by
// exact area (StrokeOutline, AreaCoverage). Qt would draw a translucent
// ring by blending span after span through worker threads, or through an
// image of its own, and sets up its path, stroker and rasterizer for each
// small piece of a symbol; this touches only the shapes' pixels.

#include "platform/graphics/Color.h"
#include "platform/graphics/DisplayList.h"

class QPainter;

namespace platform {

// Draws `item` (a fill or a stroke) and answers true, or answers false
// when it is not one of the shapes drawn here or the painter does not allow
// it; nothing is drawn then.
bool drawDirectly(const DisplayItem& item, QPainter& painter, const Color& label);

// The same for a layer that is one filled circle blurred, without a clip,
// transform, shadow or mask.
bool drawBlurredDiscDirectly(const Layer& layer, QPainter& painter, const Color& label);

}  // namespace platform

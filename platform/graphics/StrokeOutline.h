#pragma once
// The outline of a stroke along a flattened path, to be filled with the
// nonzero rule: each part's two sides, its caps and its joins as one
// closed polygon (two for a closed part, the ring between them), every
// one turning the same way, so pieces that overlap are covered once.

#include "platform/graphics/DisplayList.h"
#include "platform/graphics/FlatPath.h"

namespace platform {

// The outline of `centre` stroked with `style` (its width in the same
// pixels), its round caps and joins flattened to within `tolerance`, into
// `outline` (cleared first). Answers false, with nothing to draw, for a
// width that is not positive and finite and for a part that is a single
// point: the toolkit draws those its own way.
bool strokeOutline(const FlatPath& centre, const StrokeStyle& style, double tolerance, FlatPath& outline);

}  // namespace platform

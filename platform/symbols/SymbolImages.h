#pragma once
// The symbols the interface names ("waveform", "soccerball",
// "tennisball.fill", "music.note", "exclamationmark.triangle.fill",
// "minus.circle.fill", "trash", and the HUD indicators' stand-ins for missing
// frames: "pawprint.fill", "pawprint.circle.fill", "scope", "pianokeys",
// "frying.pan.fill"), drawn by us as single-colour vector drawings. An
// unknown name answers none, so callers fall back to their own drawing.

#include "platform/graphics/Color.h"
#include "platform/graphics/DisplayList.h"

#include <optional>
#include <string>
#include <vector>

namespace platform {

// The symbol drawn to fill the square of side min(width, height) centred in
// `bounds`, in `color`.
std::optional<DisplayList> symbolDrawing(const std::string& name, const Rect& bounds, const Color& color);

// Every name symbolDrawing knows.
const std::vector<std::string>& symbolNames();

}  // namespace platform

#pragma once
// The symbols the windows name, drawn as single-colour vector drawings: the
// platform's symbol set where it has the name (or a near one: "waveform.*"
// draws the waveform, "exclamationmark.*" the warning triangle), and a few
// simple shapes of our own ("checkmark.circle.fill", "checkmark.seal.fill",
// "circle.dashed", "chevron.right", "folder", "text.cursor",
// "waveform.circle.fill", and the model card's "bolt.fill", "globe",
// "character.book.closed").
// An unknown name draws nothing.

#include "platform/graphics/Color.h"
#include "platform/graphics/DisplayList.h"

#include <string>

namespace tolvane {

// The symbol filling the square of side min(width, height) centred in `bounds`.
platform::DisplayList windowSymbol(const std::string& name, const platform::Rect& bounds,
                                   const platform::Color& colour);

}  // namespace tolvane

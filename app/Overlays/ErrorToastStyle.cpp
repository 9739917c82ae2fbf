/*
 * Maps the transcript text size to the notice's font, glyph size and colour, and sets how long a
 * notice stays on screen.
 */
#include "app/Overlays/ErrorToastStyle.h"

#include "app/Engines/Graphemes.h"

#include <algorithm>
#include <cmath>

namespace tolvane::ErrorToastStyle {

double fontSize(double transcriptPointSize) { return std::clamp(transcriptPointSize, 13.0, 16.0); }

double glyphSize(double size) { return std::round(1.05 * size); }

// Counts graphemes rather than bytes; 40 gives 3.8, raised to 4 s, 80 gives 5.6 s, and 200 gives
// 11, capped at 7 s.
double duration(std::string_view message) {
  const auto n = static_cast<double>(Graphemes::count(message));
  return std::min(std::max(0.045 * n + 2, 4.0), 7.0);
}

platform::Color alert(bool dark) {
  return dark ? platform::Color::rgb(1.00, 0.54, 0.50) : platform::Color::rgb(0.62, 0.20, 0.24);
}

}  // namespace tolvane::ErrorToastStyle

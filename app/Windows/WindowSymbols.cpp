/*
 * Draws the windows' symbols as display lists. windowSymbol first asks the platform's symbol set
 * for the name and returns that drawing unchanged when there is one. Otherwise it tests the name
 * against a chain of prefixes and exact names, and each branch builds its shape from fractions of
 * the centred square s, so every drawing scales with the smaller side of bounds. Prefix matches
 * call windowSymbol again under a base name, and a name no branch knows returns the empty list.
 */
#include "app/Windows/WindowSymbols.h"

#include "platform/symbols/SymbolImages.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tolvane {
namespace {

using platform::Color;
using platform::DisplayList;
using platform::Path;
using platform::Point;
using platform::Rect;
using platform::StrokeStyle;

// Gives the largest centred square: bounds {0, 0, 40, 20} gives side 20 and the square {10, 0, 20,
// 20}, while a negative width or height gives side 0.
Rect square(const Rect& bounds) {
  const double side = std::max(0.0, std::min(bounds.width, bounds.height));
  return {bounds.midX() - side / 2, bounds.midY() - side / 2, side, side};
}

StrokeStyle roundStroke(double width) { return {width, StrokeStyle::Cap::round, StrokeStyle::Join::round}; }

void checkmark(DisplayList& list, const Rect& s, const Color& colour) {
  // The three points, given as fractions of s, form a short down-stroke and then a longer
  // up-stroke. The line is 10% of the side wide, so a 20-point square draws it 2 points wide.
  list.stroke(Path::lines({{s.x + s.width * 0.28, s.y + s.height * 0.52},
                           {s.x + s.width * 0.44, s.y + s.height * 0.68},
                           {s.x + s.width * 0.72, s.y + s.height * 0.36}}),
              colour, roundStroke(s.width * 0.1));
}

}  // namespace

DisplayList windowSymbol(const std::string& name, const Rect& bounds, const Color& colour) {
  const Rect s = square(bounds);
  DisplayList list;
  // A platform drawing takes priority, so the shapes below appear only for names the platform
  // lacks.
  if (auto known = platform::symbolDrawing(name, bounds, colour)) return *known;
  if (name == "waveform.circle.fill") {
    list.fill(Path::ellipse(s), colour);
    // The waveform is inset 22% on each side and drawn in a near-opaque dark colour, so it reads
    // on top of the filled disc.
    if (auto wave = platform::symbolDrawing("waveform", s.insetBy(s.width * 0.22, s.height * 0.22),
                                            Color::rgb(0.07, 0.07, 0.10, 0.9))) {
      list.append(*wave);
    }
  } else if (name.rfind("waveform", 0) == 0) {
    return windowSymbol("waveform", bounds, colour);
  } else if (name.rfind("exclamationmark", 0) == 0) {
    return windowSymbol("exclamationmark.triangle.fill", bounds, colour);
  } else if (name == "checkmark.circle.fill" || name == "checkmark.seal.fill") {
    DisplayList mark;
    list.fill(Path::ellipse(s), colour);
    // The checkmark goes into its own list and is appended after the disc fill, so it draws on
    // top.
    checkmark(mark, s, Color::rgb(0.07, 0.07, 0.10));
    list.append(mark);
  } else if (name == "circle.dashed") {
    const Rect ring = s.insetBy(s.width * 0.08, s.height * 0.08);
    // Each of the 8 dashes starts at i·45° and spans half its slot, 22.5°, as a polyline of 5
    // points. Dash 1 runs from 45° to 67.5°, which leaves equal gaps between dashes.
    const int dashes = 8;
    for (int i = 0; i < dashes; ++i) {
      const double from = 2 * std::numbers::pi * i / dashes;
      const double to = from + std::numbers::pi / dashes;
      std::vector<Point> arc;
      for (int step = 0; step <= 4; ++step) {
        const double angle = from + (to - from) * step / 4;
        arc.push_back({ring.midX() + ring.width / 2 * std::cos(angle), ring.midY() + ring.height / 2 * std::sin(angle)});
      }
      list.stroke(Path::lines(arc), colour, roundStroke(s.width * 0.09));
    }
  } else if (name == "chevron.right") {
    list.stroke(Path::lines({{s.x + s.width * 0.38, s.y + s.height * 0.2},
                             {s.x + s.width * 0.66, s.y + s.height * 0.5},
                             {s.x + s.width * 0.38, s.y + s.height * 0.8}}),
                colour, roundStroke(s.width * 0.12));
  } else if (name == "folder") {
    Path folder;
    const Rect body{s.x + s.width * 0.08, s.y + s.height * 0.3, s.width * 0.84, s.height * 0.52};
    folder.addRoundedRect(body, s.width * 0.08);
    // The tab is a second rounded rectangle overlapping the top edge of the body, and filled
    // together they read as one shape.
    folder.addRoundedRect({s.x + s.width * 0.08, s.y + s.height * 0.2, s.width * 0.36, s.height * 0.2}, s.width * 0.06);
    list.fill(folder, colour);
  } else if (name == "bolt.fill") {
    list.fill(Path::lines({{s.x + s.width * 0.58, s.y + s.height * 0.06},
                           {s.x + s.width * 0.22, s.y + s.height * 0.56},
                           {s.x + s.width * 0.48, s.y + s.height * 0.56},
                           {s.x + s.width * 0.40, s.y + s.height * 0.94},
                           {s.x + s.width * 0.78, s.y + s.height * 0.42},
                           {s.x + s.width * 0.52, s.y + s.height * 0.42},
                           {s.x + s.width * 0.58, s.y + s.height * 0.06}}),
              colour);
  } else if (name == "globe") {
    const Rect ring = s.insetBy(s.width * 0.1, s.height * 0.1);
    const StrokeStyle line = roundStroke(s.width * 0.07);
    list.stroke(Path::ellipse(ring), colour, line);
    // The inner ellipse, inset 30% horizontally only, is the meridian; the straight line across
    // the middle is the equator.
    list.stroke(Path::ellipse(ring.insetBy(ring.width * 0.3, 0)), colour, line);
    list.stroke(Path::line({ring.x, ring.midY()}, {ring.x + ring.width, ring.midY()}), colour, line);
  } else if (name == "character.book.closed") {
    Path book;
    book.addRoundedRect({s.x + s.width * 0.2, s.y + s.height * 0.08, s.width * 0.6, s.height * 0.84}, s.width * 0.08);
    list.fill(book, colour);
    list.stroke(Path::line({s.x + s.width * 0.34, s.y + s.height * 0.1}, {s.x + s.width * 0.34, s.y + s.height * 0.9}),
                Color::rgb(0.07, 0.07, 0.10, 0.6), roundStroke(s.width * 0.05));
  } else if (name == "text.cursor") {
    const double x = s.midX();
    list.stroke(Path::line({x, s.y + s.height * 0.12}, {x, s.y + s.height * 0.88}), colour, roundStroke(s.width * 0.1));
    list.stroke(Path::line({x - s.width * 0.16, s.y + s.height * 0.12}, {x + s.width * 0.16, s.y + s.height * 0.12}),
                colour, roundStroke(s.width * 0.1));
    list.stroke(Path::line({x - s.width * 0.16, s.y + s.height * 0.88}, {x + s.width * 0.16, s.y + s.height * 0.88}),
                colour, roundStroke(s.width * 0.1));
  }
  return list;
}

}  // namespace tolvane

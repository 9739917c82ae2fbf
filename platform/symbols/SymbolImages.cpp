/*
 * Draws a fixed set of named symbols as vector shapes. symbolDrawing looks up the name in a table
 * of drawing functions, builds a Unit that maps the 0…1 unit square onto the largest square
 * centred in the bounds, and lets the drawer add fills and strokes to a fresh DisplayList. Every
 * drawer uses only the given colour, or a darkened version of it. symbolNames lists the table's
 * keys once, in std::map's sorted order.
 */
#include "platform/symbols/SymbolImages.h"

#include <cmath>
#include <map>
#include <numbers>

namespace platform {
namespace {

// Each symbol is drawn in a unit square (0…1, y downward) and scaled.
struct Unit {
  Rect square;
  Point p(double x, double y) const { return {square.x + x * square.width, square.y + y * square.height}; }
  Rect r(double x, double y, double w, double h) const {
    return {square.x + x * square.width, square.y + y * square.height, w * square.width, h * square.height};
  }
  // Scales by the width alone; the square's sides are equal, so lengths such as line widths and
  // corner radii come out the same either way.
  double l(double length) const { return length * square.width; }
};

StrokeStyle roundLine(double width) { return {width, StrokeStyle::Cap::round, StrokeStyle::Join::round, 10}; }

// Only red, green and blue are scaled, by 0.55; any other field of the colour is copied unchanged.
Color darker(const Color& color) {
  Color result = color;
  result.red *= 0.55;
  result.green *= 0.55;
  result.blue *= 0.55;
  return result;
}

void waveform(DisplayList& list, const Unit& u, const Color& color) {
  // Seven bars, each centred in a 1/7 column with 22% margins on each side; the corner radius is
  // half the bar width, so the ends are fully round. Example: bar 0 spans x 0.031…0.111 and, at
  // height 0.3, y 0.35…0.65.
  constexpr double heights[] = {0.3, 0.55, 0.85, 0.6, 0.95, 0.5, 0.25};
  const double pitch = 1.0 / 7;
  for (int i = 0; i < 7; ++i) {
    const double h = heights[i];
    list.fill(Path::roundedRect(u.r(i * pitch + pitch * 0.22, 0.5 - h / 2, pitch * 0.56, h), u.l(pitch * 0.28)), color);
  }
}

void soccerball(DisplayList& list, const Unit& u, const Color& color) {
  list.stroke(Path::ellipse(u.r(0.06, 0.06, 0.88, 0.88)), color, roundLine(u.l(0.07)));
  std::vector<Point> pentagon;
  for (int i = 0; i < 5; ++i) {
    // The angle starts at −π/2, which points up because y runs downward, so one corner of the
    // pentagon is at the top.
    const double angle = -std::numbers::pi / 2 + i * 2 * std::numbers::pi / 5;
    pentagon.push_back(u.p(0.5 + 0.17 * std::cos(angle), 0.5 + 0.17 * std::sin(angle)));
  }
  Path patch = Path::lines(pentagon);
  patch.close();
  list.fill(patch, color);
  for (int i = 0; i < 5; ++i) {
    const double angle = -std::numbers::pi / 2 + i * 2 * std::numbers::pi / 5;
    // Each spoke runs from a pentagon corner out to radius 0.44, the radius of the outline circle
    // (0.88 / 2), so it meets the rim.
    list.stroke(Path::line(pentagon[i], u.p(0.5 + 0.44 * std::cos(angle), 0.5 + 0.44 * std::sin(angle))), color,
                roundLine(u.l(0.06)));
  }
}

void tennisball(DisplayList& list, const Unit& u, const Color& color) {
  list.fill(Path::ellipse(u.r(0.04, 0.04, 0.92, 0.92)), color);
  Path left;
  left.moveTo(u.p(0.2, 0.12));
  left.cubicTo(u.p(0.42, 0.32), u.p(0.42, 0.68), u.p(0.2, 0.88));
  Path right;
  right.moveTo(u.p(0.8, 0.12));
  right.cubicTo(u.p(0.58, 0.32), u.p(0.58, 0.68), u.p(0.8, 0.88));
  // The seams are darker so that they show on the ball, which is filled in the same colour.
  list.stroke(left, darker(color), roundLine(u.l(0.06)));
  list.stroke(right, darker(color), roundLine(u.l(0.06)));
}

void musicNote(DisplayList& list, const Unit& u, const Color& color) {
  // The note head sits low on the left; the stem rises from inside it at x 0.51 to y 0.1, where
  // the flag starts.
  list.fill(Path::ellipse(u.r(0.2, 0.66, 0.34, 0.26)), color);
  list.stroke(Path::line(u.p(0.51, 0.78), u.p(0.51, 0.1)), color, roundLine(u.l(0.08)));
  Path flag;
  flag.moveTo(u.p(0.51, 0.1));
  flag.cubicTo(u.p(0.62, 0.22), u.p(0.82, 0.26), u.p(0.78, 0.46));
  list.stroke(flag, color, roundLine(u.l(0.08)));
}

void warningTriangle(DisplayList& list, const Unit& u, const Color& color) {
  // The mark is cut out of the triangle (even-odd), as a filled symbol's is.
  Path shape = Path::lines({u.p(0.5, 0.06), u.p(0.96, 0.9), u.p(0.04, 0.9)});
  shape.close();
  // The bar and dot of the mark lie wholly inside the triangle, so the even-odd rule turns them
  // into holes.
  shape.addRoundedRect(u.r(0.455, 0.34, 0.09, 0.32), u.l(0.045));
  shape.addEllipse(u.r(0.45, 0.71, 0.1, 0.1));
  list.fill(shape, color, FillItem::Rule::evenOdd);
}

void minusCircle(DisplayList& list, const Unit& u, const Color& color) {
  Path shape = Path::ellipse(u.r(0.04, 0.04, 0.92, 0.92));
  // The bar is centred: 0.24 + 0.52 / 2 = 0.5 across and 0.455 + 0.09 / 2 = 0.5 down.
  shape.addRoundedRect(u.r(0.24, 0.455, 0.52, 0.09), u.l(0.045));
  list.fill(shape, color, FillItem::Rule::evenOdd);
}

void trash(DisplayList& list, const Unit& u, const Color& color) {
  const StrokeStyle line = roundLine(u.l(0.07));
  list.stroke(Path::line(u.p(0.14, 0.22), u.p(0.86, 0.22)), color, line);
  list.stroke(Path::lines({u.p(0.38, 0.22), u.p(0.4, 0.1), u.p(0.6, 0.1), u.p(0.62, 0.22)}), color, line);
  list.stroke(Path::lines({u.p(0.22, 0.22), u.p(0.28, 0.92), u.p(0.72, 0.92), u.p(0.78, 0.22)}), color, line);
  for (double x : {0.4, 0.5, 0.6}) list.stroke(Path::line(u.p(x, 0.36), u.p(x, 0.78)), color, line);
}

// The pad and four toes of a paw within the square (x, y, side) of the unit
// square, as separate shapes that do not touch.
void addPaw(Path& path, const Unit& u, double x, double y, double side) {
  // Maps paw-local coordinates (0…1) into the sub-square at (x, y) with the given side, in
  // unit-square terms.
  const auto at = [&](double px, double py, double w, double h) {
    return u.r(x + px * side, y + py * side, w * side, h * side);
  };
  path.addEllipse(at(0.24, 0.48, 0.52, 0.44));
  path.addEllipse(at(0.02, 0.3, 0.18, 0.24));
  path.addEllipse(at(0.22, 0.06, 0.2, 0.28));
  path.addEllipse(at(0.58, 0.06, 0.2, 0.28));
  path.addEllipse(at(0.8, 0.3, 0.18, 0.24));
}

void pawprint(DisplayList& list, const Unit& u, const Color& color) {
  Path paw;
  // A margin of 0.06 on each side, so the paw spans 0.06…0.94.
  addPaw(paw, u, 0.06, 0.06, 0.88);
  list.fill(paw, color);
}

void pawprintCircle(DisplayList& list, const Unit& u, const Color& color) {
  // The paw is cut out of the disc (even-odd), as a filled symbol's mark is.
  Path shape = Path::ellipse(u.r(0.04, 0.04, 0.92, 0.92));
  // The paw sits inside the disc at 0.22…0.78 across. Because its shapes do not touch one another,
  // even-odd cuts each one out, where overlapping shapes would fill their overlap again.
  addPaw(shape, u, 0.22, 0.2, 0.56);
  list.fill(shape, color, FillItem::Rule::evenOdd);
}

void scope(DisplayList& list, const Unit& u, const Color& color) {
  const StrokeStyle line = roundLine(u.l(0.07));
  // A ring of radius 0.36; the four ticks run from near the edge to 0.32 and 0.68, crossing the
  // ring.
  list.stroke(Path::ellipse(u.r(0.14, 0.14, 0.72, 0.72)), color, line);
  list.stroke(Path::line(u.p(0.5, 0.05), u.p(0.5, 0.32)), color, line);
  list.stroke(Path::line(u.p(0.5, 0.68), u.p(0.5, 0.95)), color, line);
  list.stroke(Path::line(u.p(0.05, 0.5), u.p(0.32, 0.5)), color, line);
  list.stroke(Path::line(u.p(0.68, 0.5), u.p(0.95, 0.5)), color, line);
  list.fill(Path::ellipse(u.r(0.44, 0.44, 0.12, 0.12)), color);
}

void pianokeys(DisplayList& list, const Unit& u, const Color& color) {
  // Four white keys in an outline, three black keys between them.
  const StrokeStyle line = roundLine(u.l(0.06));
  list.stroke(Path::roundedRect(u.r(0.08, 0.12, 0.84, 0.76), u.l(0.08)), color, line);
  // Each line divides the lower part into white keys, and a filled black key 0.12 wide is centred
  // on the same x, from the top down to 0.58, which covers the line's upper end at 0.56.
  for (double x : {0.29, 0.5, 0.71}) {
    list.stroke(Path::line(u.p(x, 0.56), u.p(x, 0.88)), color, line);
    list.fill(Path::roundedRect(u.r(x - 0.06, 0.12, 0.12, 0.46), u.l(0.03)), color);
  }
}

void fryingPan(DisplayList& list, const Unit& u, const Color& color) {
  list.fill(Path::ellipse(u.r(0.04, 0.24, 0.58, 0.58)), color);
  // The handle's inner end starts inside the pan's disc, so the two fills join without a gap.
  Path handle = Path::lines({u.p(0.56, 0.5), u.p(0.93, 0.3), u.p(0.96, 0.36), u.p(0.6, 0.58)});
  handle.close();
  list.fill(handle, color);
}

using Drawer = void (*)(DisplayList&, const Unit&, const Color&);

const std::map<std::string, Drawer>& drawers() {
  // A function-local static, built on the first call.
  static const std::map<std::string, Drawer> table = {
      {"waveform", waveform},
      {"soccerball", soccerball},
      {"tennisball.fill", tennisball},
      {"music.note", musicNote},
      {"exclamationmark.triangle.fill", warningTriangle},
      {"minus.circle.fill", minusCircle},
      {"trash", trash},
      {"pawprint.fill", pawprint},
      {"pawprint.circle.fill", pawprintCircle},
      {"scope", scope},
      {"pianokeys", pianokeys},
      {"frying.pan.fill", fryingPan},
  };
  return table;
}

}  // namespace

std::optional<DisplayList> symbolDrawing(const std::string& name, const Rect& bounds, const Color& color) {
  const auto found = drawers().find(name);
  if (found == drawers().end()) return std::nullopt;
  // Clamped at 0, so bounds with negative size give a zero-sized square. Example: bounds (10, 20,
  // 100, 40) give side 40 and the square (40, 20, 40, 40).
  const double side = std::max(0.0, std::min(bounds.width, bounds.height));
  const Unit unit{{bounds.midX() - side / 2, bounds.midY() - side / 2, side, side}};
  DisplayList list;
  found->second(list, unit, color);
  return list;
}

const std::vector<std::string>& symbolNames() {
  // Filled once, in the map's sorted key order, not in the order the table lists them.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> result;
    for (const auto& [name, drawer] : drawers()) result.push_back(name);
    return result;
  }();
  return names;
}

}  // namespace platform

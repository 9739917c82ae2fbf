/*
 * Draws one frame of the throw from a `ThrowModel` and the current time. Before impact, `draw`
 * picks wind-up, travel or hover by flight progress; after impact it draws the landing burst;
 * during a recall it fades the whole frame. Stage points are y-up and are flipped into the y-down
 * canvas with the panel height H. `drawProjectile` renders the three projectile kinds for every
 * phase. `extent` measures what a frame covers so that the overlay repaints only that patch.
 */
#include "app/Overlays/ThrowOverlayView.h"

#include "platform/symbols/SymbolImages.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tolvane {

using platform::Color;
using platform::DisplayList;
using platform::Path;
using platform::Point;

namespace {

constexpr double pi = std::numbers::pi;

Path circle(Point centre, double radius) {
  // The circle is built as an ellipse in its bounding square.
  return Path::ellipse({centre.x - radius, centre.y - radius, 2 * radius, 2 * radius});
}

// `point` turned by `angle` about the origin (clockwise on a y-down canvas),
// then moved to `centre`. A circle turned is the same circle about its
// turned centre, and stays the path of a circle.
Path placed(const Path& path, Point centre, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  auto place = [&](Point point) -> Point {
    // This is the standard rotation of (x, y) by the angle, followed by the move to `centre`.
    return {centre.x + point.x * c - point.y * s, centre.y + point.x * s + point.y * c};
  };
  // Any other path is mapped point by point. A rotation is affine, so each cubic's turned control
  // points still describe the turned curve.
  if (const auto turned = path.asCircle()) return circle(place(turned->centre), turned->radius);
  Path result;
  result.reserve(path.elements().size());
  for (const auto& element : path.elements()) {
    using Kind = Path::Element::Kind;
    switch (element.kind) {
      case Kind::move: result.moveTo(place(element.points[0])); break;
      case Kind::line: result.lineTo(place(element.points[0])); break;
      case Kind::cubic:
        result.cubicTo(place(element.points[0]), place(element.points[1]), place(element.points[2]));
        break;
      case Kind::close: result.close(); break;
    }
  }
  return result;
}

// A symbol is a template: every part of it is shaded plain white.
platform::Paint whiteOf(const platform::Paint& paint) {
  // A plain colour keeps its alpha; any other paint becomes opaque white.
  const double alpha = std::holds_alternative<Color>(paint) ? std::get<Color>(paint).alpha : 1;
  return Color::white(alpha);
}

void placeItems(DisplayList& into, const std::vector<platform::DisplayItem>& items, Point centre, double angle) {
  for (const auto& item : items) {
    // A layer's items are flattened into `into`; the layer's own settings are not carried over.
    // Only fills, strokes and layers are copied.
    if (const auto* fill = std::get_if<platform::FillItem>(&item.value)) {
      into.fill(placed(fill->path, centre, angle), whiteOf(fill->paint), fill->rule);
    } else if (const auto* stroke = std::get_if<platform::StrokeItem>(&item.value)) {
      into.stroke(placed(stroke->path, centre, angle), whiteOf(stroke->paint), stroke->style);
    } else if (const auto* layer = std::get_if<platform::Layer>(&item.value)) {
      placeItems(into, layer->items, centre, angle);
    }
  }
}

Point arcOnCanvas(Point from, Point to, double t, double H) {
  const Point p = ThrowFlight::arcPoint(from, to, t);
  // The arc is computed in y-up stage points; subtracting from H gives canvas y.
  return {p.x, H - p.y};
}

platform::Rect extentOf(const std::vector<platform::DisplayItem>& items) {
  platform::Rect area;
  for (const auto& item : items) {
    platform::Rect part;
    if (const auto* fill = std::get_if<platform::FillItem>(&item.value)) {
      part = fill->path.bounds();
    } else if (const auto* stroke = std::get_if<platform::StrokeItem>(&item.value)) {
      const double half = stroke->style.width / 2;
      // A stroke reaches half its width beyond its path.
      part = stroke->path.bounds().insetBy(-half, -half);
    } else if (const auto* layer = std::get_if<platform::Layer>(&item.value)) {
      // A blur spreads about one and a half radii; two keeps a margin.
      const double spread = 2 * layer->blurRadius;
      part = extentOf(layer->items);
      if (!part.isEmpty()) part = part.insetBy(-spread, -spread);
    }
    area = area.united(part);
  }
  return area;
}

}  // namespace

// Pads the extent by 2 points on every side; an empty frame gives an empty rectangle.
platform::Rect ThrowOverlayView::extent(const DisplayList& frame) {
  const platform::Rect area = extentOf(frame.items());
  // Antialiasing reaches a pixel beyond the geometry.
  return area.isEmpty() ? platform::Rect{} : area.insetBy(-2, -2);
}

void ThrowOverlayView::drawProjectile(DisplayList& list, Point c, double r, double angle, double glow) const {
  const ThrowProjectile& projectile = model_.projectile;
  platform::Layer halo;
  // The blurred halo reaches 1.7 radii, at the glow's opacity.
  halo.blurRadius = 9;
  halo.items.push_back({platform::FillItem{circle(c, 1.7 * r), projectile.tint.withOpacity(glow)}});
  list.layer(std::move(halo));

  switch (projectile.kind) {
    case ThrowProjectile::Kind::orb:
      // The orb is a translucent tinted disc with a white core half its size.
      list.fill(circle(c, 0.92 * r), projectile.tint.withOpacity(0.55));
      list.fill(circle(c, 0.52 * r), Color::white(0.96));
      break;
    case ThrowProjectile::Kind::bullet:
      // The bullet is a capsule 2.6r long and 0.84r tall, centred on the origin along x and turned
      // to `angle`. Its white tip sits 0.94r ahead.
      list.fill(placed(Path::roundedRect({-1.3 * r, -0.42 * r, 2.6 * r, 0.84 * r}, 0.42 * r), c, angle),
                projectile.tint.withOpacity(0.95));
      list.fill(placed(circle({0.94 * r, 0}, 0.4 * r), c, angle), Color::white());
      break;
    case ThrowProjectile::Kind::symbol:
      // The symbol is laid out in a 2r square about the origin, then each part is turned, moved to
      // c and whitened. Without a drawing, only the halo shows.
      if (auto symbol = platform::symbolDrawing(projectile.symbolName, {-r, -r, 2 * r, 2 * r}, Color::white())) {
        placeItems(list, symbol->items(), c, angle);
      }
      break;
  }
}

void ThrowOverlayView::drawWindup(DisplayList& list, double H, Point landing, double wp) const {
  const Point origin{model_.origin.x, H - model_.origin.y};
  const double dx = landing.x - origin.x, dy = landing.y - origin.y;
  // A floor of 1 avoids dividing by zero when the origin lies on the landing point.
  const double length = std::max(std::hypot(dx, dy), 1.0);
  const Point unit{dx / length, dy / length};
  // The projectile draws back away from the target, 18 points at wp = 0.5 and back to 0 at wp = 1.
  const double pull = 18 * std::sin(pi * wp);
  const Point c{origin.x - pull * unit.x, origin.y - pull * unit.y};
  const double R = model_.projectile.radius;
  const double angle = model_.projectile.kind == ThrowProjectile::Kind::bullet ? std::atan2(unit.y, unit.x)
                                                                             : -0.02 * pull * model_.projectile.spin;
  // The projectile grows from 0.35R to R while the glow rises from 0.21 to 0.42.
  drawProjectile(list, c, R * (0.35 + 0.65 * wp), angle, 0.42 * (0.5 + 0.5 * wp));
}

void ThrowOverlayView::drawTravel(DisplayList& list, double H, double t) const {
  const double e = ThrowFlight::ease(t);
  const ThrowProjectile& projectile = model_.projectile;
  const double R = projectile.radius;
  // The trail is 12 ghosts at progress steps of 0.052 behind the head, oldest first so newer ones
  // lie on top. For k = 1, w = 12/13; for k = 12, w = 1/13. Opacity is 0.34 w².
  for (int k = 12; k >= 1; --k) {
    const double tk = e - 0.052 * k;
    if (tk <= 0) continue;
    const double w = 1 - k / 13.0;
    list.fill(circle(arcOnCanvas(model_.origin, model_.impactPoint, tk, H), w * 0.78 * R),
              projectile.tint.withOpacity(0.34 * w * w));
  }
  const Point c = arcOnCanvas(model_.origin, model_.impactPoint, e, H);
  // A point 0.01 further along gives the heading a bullet faces.
  const Point n = arcOnCanvas(model_.origin, model_.impactPoint, std::min(e + 0.01, 1.0), H);
  const double angle = projectile.kind == ThrowProjectile::Kind::bullet ? std::atan2(n.y - c.y, n.x - c.x)
                                                                      : 2 * pi * e * projectile.spin;
  // The projectile swells by up to 10% at mid-travel.
  drawProjectile(list, c, R * (1 + 0.1 * std::sin(pi * t)), angle, 0.42);
}

void ThrowOverlayView::drawHover(DisplayList& list, Point landing, double h) const {
  // While hovering, the projectile circles the landing point at 3.2 rad/s, starting straight above
  // it on the canvas. The radius grows to 9 points over the first 0.12 s.
  const double reach = 9 * std::min(h / 0.12, 1.0);
  const double theta = 3.2 * h - pi / 2;
  const Point c{landing.x + reach * std::cos(theta), landing.y + reach * std::sin(theta)};
  // The size pulses by up to 10%.
  const double m = 1 + 0.1 * std::sin(5 * h);
  const double angle =
      model_.projectile.kind == ThrowProjectile::Kind::bullet ? theta + pi / 2 : h * model_.projectile.spin;
  drawProjectile(list, c, m * model_.projectile.radius, angle, 0.42 * m);
}

void ThrowOverlayView::drawLanding(DisplayList& list, Point I, double u) const {
  const Color tint = model_.projectile.tint;
  const double v = 1 - u;
  // E eases out (cubic) from 0 to 1 while v runs from 1 down to 0.
  const double E = 1 - v * v * v;
  auto ring = [&](double radius, Color color, double width) {
    list.stroke(circle(I, radius), color, platform::StrokeStyle{width});
  };
  if (model_.reduceMotion) {
    // With reduce motion only one ring is drawn, growing from 26 to 90 points while fading out.
    ring(26 + 64 * E, tint.withOpacity(0.85 * v), 1 + 5 * v);
    return;
  }
  // The flash peaks at u = 0.1 and shows only while u < 0.26.
  if (const double f = 1 - std::abs(u - 0.1) / 0.16; f > 0) {
    platform::Layer flash;
    flash.blurRadius = 14;
    flash.items.push_back({platform::FillItem{circle(I, 30 + 26 * f), Color::white(0.55 * f)}});
    list.layer(std::move(flash));
  }
  // The main tinted ring grows from 16 to 164 points.
  ring(16 + 148 * E, tint.withOpacity(0.8 * std::pow(v, 1.5)), 0.6 + 6 * v);
  // The white shock ring runs 1.55 times faster, reaching its full 224 points and vanishing at u ≈
  // 0.645.
  const double q = 1.55 * u;
  const double Q = std::clamp(q, 0.0, 1.0);
  const double left = 1 - std::min(q, 1.0);
  ring(10 + 214 * (1 - std::pow(1 - Q, 3)), Color::white(0.42 * left * left), 0.4 + 2.4 * left);
  const double r0 = 14 + 132 * E;
  // Fourteen spokes, offset by 0.22 rad, start at r0 and shrink from 30 points to nothing.
  for (int i = 0; i < 14; ++i) {
    const double phi = i / 14.0 * 2 * pi + 0.22;
    const Point direction{std::cos(phi), std::sin(phi)};
    list.stroke(Path::line({I.x + r0 * direction.x, I.y + r0 * direction.y},
                           {I.x + (r0 + 30 * v) * direction.x, I.y + (r0 + 30 * v) * direction.y}),
                tint.withOpacity(0.75 * std::pow(v, 1.6)), platform::StrokeStyle{0.3 + 2.4 * v});
  }
  // The projectile shrinks from its radius to 0.2 of it during the first 0.26 of the burst, then
  // disappears.
  if (u < 0.26) {
    const double k = 1 - u / 0.26;
    drawProjectile(list, I, model_.projectile.radius * (0.2 + 0.8 * k), 0, 0.42 * k);
  }
}

DisplayList ThrowOverlayView::draw(double H, double now) const {
  double opacity = 1;
  if (model_.recalledAt) {
    // Opacity falls linearly from 1 to 0 over the 0.14 s after the recall.
    const double q = std::clamp((now - *model_.recalledAt) / ThrowFlight::recallFade, 0.0, 1.0);
    opacity = 1 - q;
  }
  DisplayList list;
  // A fully faded (or NaN) opacity yields an empty frame.
  if (!(opacity > 0.001)) return list;
  const Point I{model_.impactPoint.x, H - model_.impactPoint.y};
  if (!model_.impactedAt) {
    // With reduce motion nothing is drawn before the impact.
    if (model_.reduceMotion) return list;
    const double s = now - model_.launchedAt;
    const double p = ThrowFlight::progress(s, model_.retarget);
    constexpr double W = ThrowFlight::windupFraction;
    if (p < W) {
      drawWindup(list, H, I, p / W);
    } else if (p < 1) {
      drawTravel(list, H, (p - W) / (1 - W));
    } else {
      // Hover time is counted from the nominal 0.18 s flight, not from when progress reached 1.
      drawHover(list, I, std::max(s - ThrowFlight::nominalFlight, 0.0));
    }
  } else {
    // The burst lasts 0.4 s, or 0.12 s for the reduce-motion ring.
    const double D = model_.reduceMotion ? 0.12 : ThrowFlight::burst;
    drawLanding(list, I, std::clamp((now - *model_.impactedAt) / D, 0.0, 1.0));
  }
  if (opacity < 1 && !list.isEmpty()) {
    // The fade is applied to the whole frame as one layer, so overlapping parts fade together
    // rather than each on its own.
    platform::Layer faded = list.takeAsLayer();
    faded.opacity = opacity;
    list.layer(std::move(faded));
  }
  return list;
}

}  // namespace tolvane

/*
 * Implements the effect helpers, each turning a display list into one layer. Glow adds two
 * shadows; glass strokes an inset rim and clips; the pill also fills a capsule beneath the
 * content. Materialize interpolates scale, blur and opacity between two resting states by the
 * shared materialize motion, and the rim helpers share one stroke style and inset path.
 */
#include "TolvaneKit/Dizuruvi/DizuruviModifiers.h"

#include <utility>

namespace tolvane::kit {
namespace {

constexpr double rimWidth = 0.75;

platform::StrokeStyle rimStyle() {
  return {rimWidth, platform::StrokeStyle::Cap::butt, platform::StrokeStyle::Join::miter, 10};
}

// A stroke inside the edge of `shape`'s rounded rectangle: the path is
// inset by half the stroke's width.
platform::Path insetRim(const platform::Rect& bounds, double radius) {
  const double half = rimWidth / 2;
  // Insetting by half the width keeps the whole 0.75-point stroke inside the clip, and the radius
  // shrinks by the same amount, floored at 0, so the corners stay concentric; radius 12 gives
  // 11.625.
  return platform::Path::roundedRect(bounds.insetBy(half, half), std::max(0.0, radius - half));
}

}  // namespace

platform::Layer dizuruviGlow(platform::DisplayList content, double radius, platform::Color color) {
  platform::Layer layer = content.takeAsLayer();
  layer.shadows = {{color.withOpacity(0.55), radius, {}}, {color.withOpacity(0.22), radius * 2, {}}};
  return layer;
}

platform::Layer dizuruviGlass(platform::DisplayList content, const platform::Rect& bounds, platform::Color border,
                              double borderOpacity, double cornerRadius, GlassFrameKey::Value* frames,
                              const platform::Rect& frameInWindow) {
  // The frame is reported before drawing; through the key's reduce, a zero frameInWindow leaves an
  // earlier report untouched.
  if (frames != nullptr) GlassFrameKey::reduce(*frames, frameInWindow);
  content.stroke(insetRim(bounds, cornerRadius), border.withOpacity(borderOpacity), rimStyle());
  platform::Layer layer = content.takeAsLayer();
  // The clip uses the full bounds and radius, so the inset rim lies just inside it.
  layer.clips.push_back(platform::Path::roundedRect(bounds, cornerRadius));
  return layer;
}

platform::Layer dizuruviGlassPill(platform::DisplayList content, const platform::Rect& bounds, platform::Color border,
                                  double borderOpacity) {
  // Half the shorter side makes the ends full semicircles; 120 × 32 gives radius 16.
  const double capsule = std::min(bounds.width, bounds.height) / 2;
  platform::DisplayList drawing;
  drawing.fill(platform::Path::roundedRect(bounds, capsule), Dizuruvi::void_.withOpacity(0.82));
  // The content goes over the fill and under the rim.
  drawing.append(content);
  drawing.stroke(insetRim(bounds, capsule), border.withOpacity(borderOpacity), rimStyle());
  platform::Layer layer = drawing.takeAsLayer();
  layer.clips.push_back(platform::Path::roundedRect(bounds, capsule));
  return layer;
}

DizuruviMaterialize::Effect DizuruviMaterialize::effect() const {
  return isVisible ? Effect{1, 0, 1} : Effect{0.8, 26, 0};
}

DizuruviMaterialize::Effect DizuruviMaterialize::effect(const DizuruviMaterialize& from, double elapsed) const {
  const Effect start = from.effect();
  const Effect end = effect();
  // With the 0.7 s motion, elapsed 0.35 gives eased 0.5, so appearing from hidden yields scale
  // 0.9, blur 13 and opacity 0.5.
  const double p = Dizuruvi::Motion::materialize.progress(elapsed);
  auto mix = [p](double a, double b) { return a + (b - a) * p; };
  return {mix(start.scale, end.scale), mix(start.blurRadius, end.blurRadius), mix(start.opacity, end.opacity)};
}

platform::Layer DizuruviMaterialize::apply(platform::DisplayList content, const platform::Rect& bounds,
                                           const Effect& effect) {
  platform::Layer layer = content.takeAsLayer();
  layer.transform.scale = effect.scale;
  // Anchoring at the centre scales the content towards its middle rather than towards its origin.
  layer.transform.anchor = bounds.center();
  layer.blurRadius = effect.blurRadius;
  layer.opacity = effect.opacity;
  return layer;
}

}  // namespace tolvane::kit

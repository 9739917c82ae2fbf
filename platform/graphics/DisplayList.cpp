/*
 * Collects a view's drawing as items appended in call order, each call wrapping its arguments in
 * one item. takeAsLayer later hands the whole list over as a single layer and empties it.
 */
#include "platform/graphics/DisplayList.h"

#include <utility>

namespace platform {

LinearGradient LinearGradient::even(Point start, Point end, const std::vector<Color>& colors) {
  LinearGradient gradient{start, end, {}};
  const std::size_t count = colors.size();
  for (std::size_t i = 0; i < count; ++i) {
    // Stops are evenly spaced: three colours sit at 0, 0.5 and 1. A single colour sits at 0, which
    // also avoids dividing by zero. No colours gives no stops.
    const double location = count == 1 ? 0 : static_cast<double>(i) / static_cast<double>(count - 1);
    gradient.stops.push_back({location, colors[i]});
  }
  return gradient;
}

void DisplayList::fill(Path path, Paint paint, FillItem::Rule rule) {
  items_.push_back({FillItem{std::move(path), std::move(paint), rule}});
}

void DisplayList::stroke(Path path, Paint paint, StrokeStyle style) {
  items_.push_back({StrokeItem{std::move(path), std::move(paint), style}});
}

void DisplayList::image(SharedImage image, Rect destination, ImageItem::Scaling scaling, double opacity) {
  items_.push_back({ImageItem{std::move(image), destination, scaling, opacity}});
}

void DisplayList::text(std::string text, Point origin, Font font, Color color) {
  items_.push_back({TextItem{std::move(text), origin, font, color}});
}

void DisplayList::layer(Layer layer) { items_.push_back({std::move(layer)}); }

void DisplayList::append(const DisplayList& other) {
  items_.insert(items_.end(), other.items_.begin(), other.items_.end());
}

Layer DisplayList::takeAsLayer() {
  Layer layer;
  // Swapping in an empty vector leaves the list empty, so drawing after the call starts afresh.
  layer.items = std::exchange(items_, {});
  return layer;
}

}  // namespace platform

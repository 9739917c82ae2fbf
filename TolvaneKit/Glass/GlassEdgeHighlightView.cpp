/*
 * Draws the glass rim as its own widget: drawing() turns a size and radius into a display list
 * without touching widget state, and paintEvent feeds it the widget's current size and stored
 * radius.
 */
#include "TolvaneKit/Glass/GlassEdgeHighlightView.h"

#include "platform/graphics/QPainterRenderer.h"

#include <QPainter>

namespace tolvane::kit {

GlassEdgeHighlightView::GlassEdgeHighlightView(QWidget* parent) : QWidget(parent) {
  // Clicks fall through to the content and controls beneath the rim.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // Qt fills no background first, so only the ring covers what lies below.
  setAttribute(Qt::WA_NoSystemBackground);
}

void GlassEdgeHighlightView::setCornerRadius(double radius) {
  cornerRadius_ = radius;
  update();
}

platform::DisplayList GlassEdgeHighlightView::drawing(platform::Size size, double cornerRadius) {
  using platform::Color;
  // The half-point inset centres the 1-point stroke on a half-point line, keeping it inside the
  // bounds: in a 200 × 100 view it covers 0 to 1 and 99 to 100.
  const platform::Rect inset = platform::Rect{0, 0, size.width, size.height}.insetBy(0.5, 0.5);
  platform::LinearGradient rim{{0, 0}, {0, size.height},
                               {{0, Color::white(0.65)}, {0.35, Color::white(0.05)}, {0.75, Color::white(0)},
                                {1, Color::white(0.14)}}};
  platform::DisplayList list;
  list.stroke(platform::Path::roundedRect(inset, cornerRadius), rim, {1, platform::StrokeStyle::Cap::butt,
                                                                      platform::StrokeStyle::Join::miter, 10});
  return list;
}

void GlassEdgeHighlightView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  platform::QPainterRenderer().render(
      drawing({static_cast<double>(width()), static_cast<double>(height())}, cornerRadius_), painter);
}

}  // namespace tolvane::kit

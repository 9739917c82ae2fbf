#include "TolvaneKit/Glass/TolvaneGlass.h"

#include "TolvaneKit/Glass/GlassEdgeHighlightView.h"
#include "TolvaneKit/Glass/GlassPalette.h"
#include "platform/graphics/QPainterRenderer.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <algorithm>

namespace tolvane::kit {

platform::DisplayList TolvaneGlass::backdropDrawing(platform::Size size, double cornerRadius,
                                                    platform::Backdrop backdrop, bool dark) {
  const platform::Path shape = platform::Path::roundedRect({0, 0, size.width, size.height}, cornerRadius);
  const platform::Color standIn = dark ? Dizuruvi::void_ : Dizuruvi::mist;
  platform::DisplayList list;
  switch (backdrop) {
    case platform::Backdrop::blur:
      break;
    case platform::Backdrop::translucent:
      list.fill(shape, standIn.withOpacity(standInOpacity));
      break;
    case platform::Backdrop::opaque:
      list.fill(shape, standIn);
      break;
  }
  list.fill(shape, bodyTint);
  return list;
}

GlassBacking::GlassBacking(QWidget* content, double cornerRadius, double opacity, QWidget* parent)
    : QWidget(parent), content_(content), rim_(new GlassEdgeHighlightView), cornerRadius_(cornerRadius), opacity_(opacity) {
  setAttribute(Qt::WA_NoSystemBackground);
  setAttribute(Qt::WA_TranslucentBackground);
  setPalette(TolvaneGlass::palette());
  // Back to front: the backdrop (painted by the container), the content, the rim.
  content_->setParent(this);
  rim_->setParent(this);
  rim_->setCornerRadius(cornerRadius);
  rim_->raise();
}

void GlassBacking::setBackdrop(platform::Backdrop backdrop) {
  backdrop_ = backdrop;
  update();
}

void GlassBacking::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  platform::QPainterRenderer().render(
      TolvaneGlass::backdropDrawing({static_cast<double>(width()), static_cast<double>(height())}, cornerRadius_, backdrop_,
                                    true),
      painter);
}

void GlassBacking::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  content_->setGeometry(rect());
  rim_->setGeometry(rect());
  // Widgets clip their children only to rectangles: the content gets a
  // rounded mask.
  QPainterPath shape;
  const double radius = std::clamp(cornerRadius_, 0.0, std::min(width(), height()) / 2.0);
  shape.addRoundedRect(QRectF(rect()), radius, radius);
  content_->setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

GlassBacking* TolvaneGlass::backing(QWidget* content, double cornerRadius, double opacity) {
  return new GlassBacking(content, cornerRadius, opacity);
}

}  // namespace tolvane::kit

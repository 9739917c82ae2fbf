#include "TolvaneKit/Glass/TolvaneGlass.h"

#include "TolvaneKit/Glass/GlassEdgeHighlightView.h"
#include "TolvaneKit/Glass/GlassPalette.h"
#include "platform/graphics/QPainterRenderer.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <algorithm>
#include <vector>

namespace tolvane::kit {

platform::DisplayList TolvaneGlass::backdropDrawing(platform::Size size, double cornerRadius,
                                                    platform::Backdrop backdrop, bool dark,
                                                    double blurredDensity) {
  const platform::Path shape = platform::Path::roundedRect({0, 0, size.width, size.height}, cornerRadius);
  const platform::Color standIn = dark ? Dizuruvi::void_ : Dizuruvi::mist;
  platform::DisplayList list;
  switch (backdrop) {
    case platform::Backdrop::blur:
      // Only this case uses the computed density; the translucent fill is fixed at 0.94.
      list.fill(shape, standIn.withOpacity(blurredDensity));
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

double TolvaneGlass::backingDensity() {
  // The static is initialised on the first call only, so the palette is read and the search run
  // once per process.
  static const double density = [] {
    // Labels and links stand on the glass itself; fields and buttons bring
    // opaque fills of their own. A colour drawn at less than `dimmed` of its
    // own opacity is dimmed text, owing 3:1.
    constexpr double dimmed = 0.8;
    const QPalette palette = TolvaneGlass::palette();
    std::vector<GlassInk> inks;
    // Two groups by three roles gives six inks: white text and the opaque links owe 4.5, disabled
    // text at about 0.59 alpha owes 3.
    for (const auto group : {QPalette::Active, QPalette::Disabled}) {
      for (const auto role : {QPalette::WindowText, QPalette::Link, QPalette::LinkVisited}) {
        const QColor colour = palette.color(group, role);
        inks.push_back({platform::Color::rgb(colour.redF(), colour.greenF(), colour.blueF(), colour.alphaF()),
                        colour.alphaF() < dimmed ? 3.0 : 4.5});
      }
    }
    return leastDensity(inks, Dizuruvi::void_);
  }();
  return density;
}

GlassBacking::GlassBacking(QWidget* content, double cornerRadius, double opacity, QWidget* parent)
    : QWidget(parent), content_(content), rim_(new GlassEdgeHighlightView), cornerRadius_(cornerRadius), opacity_(opacity) {
  setAttribute(Qt::WA_NoSystemBackground);
  setAttribute(Qt::WA_TranslucentBackground);
  setPalette(TolvaneGlass::palette());
  // Back to front: the backdrop (painted by the container), the content, the rim.
  content_->setParent(this);
  // Added after the content and then raised, so the rim paints above it.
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
                                    true, TolvaneGlass::backingDensity()),
      painter);
}

void GlassBacking::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  content_->setGeometry(rect());
  rim_->setGeometry(rect());
  // Widgets clip their children only to rectangles: the content gets a
  // rounded mask.
  QPainterPath shape;
  // A 300 × 40 backing with radius 30 is masked at radius 20.
  const double radius = std::clamp(cornerRadius_, 0.0, std::min(width(), height()) / 2.0);
  shape.addRoundedRect(QRectF(rect()), radius, radius);
  // The mask is an integer polygon, so its curve steps to whole pixels; the rim is not masked.
  content_->setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

GlassBacking* TolvaneGlass::backing(QWidget* content, double cornerRadius, double opacity) {
  // Made without a parent; whoever embeds it takes it.
  return new GlassBacking(content, cornerRadius, opacity);
}

}  // namespace tolvane::kit

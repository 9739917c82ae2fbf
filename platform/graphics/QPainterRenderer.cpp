#include "platform/graphics/QPainterRenderer.h"

#include "platform/text/QtFonts.h"

#include <QLinearGradient>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

// Qt's blur, the one behind QGraphicsBlurEffect and its drop shadow:
// exported by QtWidgets with its public interface (not the private one) but
// declared in no public header. It blurs `blurImage` in place, counting
// pixels past the edges as transparent; with `quality` it runs its
// exponential filter forward and back twice along each axis, which comes
// close to a Gaussian.
void qt_blurImage(QImage& blurImage, qreal radius, bool quality, int transposed = 0);

namespace platform {
namespace {

// A blur of radius r here is a Gaussian of standard deviation r / 2. Qt's
// radius is where one pass of its filter has faded to 2/255; its blur of
// 2.45 r spreads as widely (the same variance), reaching about 2 r before
// it fades under half a level.
constexpr double qtRadiusPerRadius = 2.45;

// How far a blur of `radius` reaches, antialiasing included.
double blurReach(double radius) { return radius > 0 ? 2 * radius + 1 : 0; }

// A blur finer than this many pixels changes no pixel by a level.
constexpr double finestBlur = 1.0 / 256;

// Blurs `image`, made in device pixels, by `radius` pixels.
void blur(QImage& image, double radius) {
  if (!(radius >= finestBlur)) return;
  qt_blurImage(image, radius * qtRadiusPerRadius, true);
}

QColor qtColor(const Color& color, const Color& label) {
  const Color c = color.resolved(label);
  return QColor::fromRgbF(static_cast<float>(std::clamp(c.red, 0.0, 1.0)), static_cast<float>(std::clamp(c.green, 0.0, 1.0)),
                          static_cast<float>(std::clamp(c.blue, 0.0, 1.0)), static_cast<float>(std::clamp(c.alpha, 0.0, 1.0)));
}

// Qt's rasterizer is not made for coordinates that are not finite or far
// beyond any screen (past 2²³ device pixels it drops the drawing): a path
// holding one that is not finite is not drawn, and coordinates are kept
// within ±10⁶ points.
constexpr double coordinateLimit = 1e6;

bool isDrawable(const Path& path) {
  for (const auto& e : path.elements()) {
    for (const auto& p : e.points) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    }
  }
  return true;
}

Path limited(const Path& path) {
  Path result;
  auto limit = [](Point p) {
    return Point{std::clamp(p.x, -coordinateLimit, coordinateLimit), std::clamp(p.y, -coordinateLimit, coordinateLimit)};
  };
  for (const auto& e : path.elements()) {
    switch (e.kind) {
      case Path::Element::Kind::move:
        result.moveTo(limit(e.points[0]));
        break;
      case Path::Element::Kind::line:
        result.lineTo(limit(e.points[0]));
        break;
      case Path::Element::Kind::cubic:
        result.cubicTo(limit(e.points[0]), limit(e.points[1]), limit(e.points[2]));
        break;
      case Path::Element::Kind::close:
        result.close();
        break;
    }
  }
  return result;
}

// The bounds of the path as it is drawn (coordinates within the limit), so
// that far-off points cannot swallow the near ones in rounding.
Rect drawnBounds(const Path& path) { return limited(path).bounds(); }

QPainterPath qtPath(const Path& source, FillItem::Rule rule = FillItem::Rule::nonZero) {
  QPainterPath result;
  result.setFillRule(rule == FillItem::Rule::evenOdd ? Qt::OddEvenFill : Qt::WindingFill);
  if (!isDrawable(source)) return result;
  const Path path = limited(source);
  for (const auto& e : path.elements()) {
    switch (e.kind) {
      case Path::Element::Kind::move:
        result.moveTo(e.points[0].x, e.points[0].y);
        break;
      case Path::Element::Kind::line:
        result.lineTo(e.points[0].x, e.points[0].y);
        break;
      case Path::Element::Kind::cubic:
        result.cubicTo(e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x, e.points[2].y);
        break;
      case Path::Element::Kind::close:
        result.closeSubpath();
        break;
    }
  }
  return result;
}

// Qt orders stops of equal location in reverse; a step in the gradient (two
// stops at one place) must keep its order, so equal locations are pulled
// apart by a hair, inside 0…1.
QGradientStops qtStops(const std::vector<GradientStop>& stops, const Color& label) {
  std::vector<GradientStop> sorted = stops;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const GradientStop& a, const GradientStop& b) { return a.location < b.location; });
  constexpr double hair = 1e-7;
  for (auto& stop : sorted) stop.location = std::clamp(std::isfinite(stop.location) ? stop.location : 0.0, 0.0, 1.0);
  for (std::size_t i = 1; i < sorted.size(); ++i) {
    sorted[i].location = std::max(sorted[i].location, sorted[i - 1].location + hair);
  }
  for (std::size_t i = sorted.size(); i-- > 0;) {
    const double ceiling = i + 1 < sorted.size() ? sorted[i + 1].location - hair : 1.0;
    sorted[i].location = std::min(sorted[i].location, ceiling);
  }
  QGradientStops result;
  for (const auto& stop : sorted) result.append({std::max(0.0, stop.location), qtColor(stop.color, label)});
  return result;
}

QBrush qtBrush(const Paint& paint, const Color& label) {
  if (const auto* color = std::get_if<Color>(&paint)) return QBrush(qtColor(*color, label));
  const auto& gradient = std::get<LinearGradient>(paint);
  QLinearGradient linear(gradient.start.x, gradient.start.y, gradient.end.x, gradient.end.y);
  linear.setStops(qtStops(gradient.stops, label));
  return QBrush(linear);
}

QPen qtPen(const StrokeItem& stroke, const Color& label) {
  QPen pen(qtBrush(stroke.paint, label), stroke.style.width);
  switch (stroke.style.cap) {
    case StrokeStyle::Cap::butt:
      pen.setCapStyle(Qt::FlatCap);
      break;
    case StrokeStyle::Cap::round:
      pen.setCapStyle(Qt::RoundCap);
      break;
    case StrokeStyle::Cap::square:
      pen.setCapStyle(Qt::SquareCap);
      break;
  }
  switch (stroke.style.join) {
    case StrokeStyle::Join::miter:
      pen.setJoinStyle(Qt::MiterJoin);
      break;
    case StrokeStyle::Join::round:
      pen.setJoinStyle(Qt::RoundJoin);
      break;
    case StrokeStyle::Join::bevel:
      pen.setJoinStyle(Qt::BevelJoin);
      break;
  }
  // Qt's limit is in half widths, the drawing's in widths.
  pen.setMiterLimit(stroke.style.miterLimit * 2);
  return pen;
}

void applyTransform(QPainter& painter, const Transform& transform) {
  if (transform.isIdentity()) return;
  painter.translate(transform.translation.x, transform.translation.y);
  painter.translate(transform.anchor.x, transform.anchor.y);
  painter.scale(transform.scale, transform.scale);
  painter.translate(-transform.anchor.x, -transform.anchor.y);
}

// Where the items can draw, in their own points; nothing when it cannot be
// told cheaply (text), which means "anywhere".
std::optional<Rect> itemBounds(const std::vector<DisplayItem>& items);

std::optional<Rect> layerBounds(const Layer& layer) {
  auto bounds = itemBounds(layer.items);
  if (!bounds) return std::nullopt;
  double reach = blurReach(layer.blurRadius);
  for (const auto& shadow : layer.shadows) {
    reach = std::max(reach, blurReach(shadow.radius) + std::max(std::abs(shadow.offset.x), std::abs(shadow.offset.y)));
  }
  Rect r = bounds->insetBy(-reach, -reach);
  for (const auto& clip : layer.clips) r = r.intersection(drawnBounds(clip).insetBy(-1, -1));
  const auto& t = layer.transform;
  if (!t.isIdentity()) {
    r = {t.anchor.x + (r.x - t.anchor.x) * t.scale + t.translation.x, t.anchor.y + (r.y - t.anchor.y) * t.scale + t.translation.y,
         r.width * t.scale, r.height * t.scale};
  }
  return r;
}

std::optional<Rect> itemBounds(const std::vector<DisplayItem>& items) {
  Rect total;
  for (const auto& item : items) {
    Rect r;
    if (const auto* fill = std::get_if<FillItem>(&item.value)) {
      r = drawnBounds(fill->path).insetBy(-1, -1);
    } else if (const auto* stroke = std::get_if<StrokeItem>(&item.value)) {
      // A miter can reach past half the width; the limit bounds how far.
      const double half = stroke->style.width / 2 * std::max(1.0, stroke->style.join == StrokeStyle::Join::miter
                                                                      ? stroke->style.miterLimit
                                                                      : 1.5);
      r = drawnBounds(stroke->path).insetBy(-half - 1, -half - 1);
    } else if (const auto* image = std::get_if<ImageItem>(&item.value)) {
      r = image->destination.insetBy(-1, -1);
    } else if (const auto* layer = std::get_if<Layer>(&item.value)) {
      auto inner = layerBounds(*layer);
      if (!inner) return std::nullopt;
      r = *inner;
    } else {
      return std::nullopt;
    }
    total = total.united(r);
  }
  return total;
}

// A transparent image for drawing a group in; null when memory ran out.
QImage transparentImage(QSize size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  if (!image.isNull()) image.fill(Qt::transparent);
  return image;
}

// The group's alpha in `color`: what a shadow of it is before its blur.
QImage tinted(const QImage& group, const QColor& color) {
  QImage result = transparentImage(group.size());
  if (result.isNull()) return result;
  QPainter painter(&result);
  painter.drawImage(QPoint(0, 0), group);
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(result.rect(), color);
  return result;
}

// Puts the layer's shadows beneath its drawn group: each shadow is the
// group's alpha in its colour, blurred and moved by its offset (whole device
// pixels; none for a shadow out of sight), drawn over the shadows before it.
QImage withShadows(const QImage& group, const std::vector<Shadow>& shadows, const std::vector<std::optional<QPoint>>& offsets,
                   double pixelsPerPoint, const Color& label) {
  QImage result = transparentImage(group.size());
  if (result.isNull()) return result;
  QPainter painter(&result);
  for (std::size_t i = 0; i < shadows.size(); ++i) {
    if (!offsets[i]) continue;
    QImage shadow = tinted(group, qtColor(shadows[i].color, label));
    if (shadow.isNull()) continue;
    blur(shadow, shadows[i].radius * pixelsPerPoint);
    painter.drawImage(*offsets[i], shadow);
  }
  painter.drawImage(QPoint(0, 0), group);
  return result;
}

// Draws `image`, made in device pixels, with its top left at device pixel
// `pixel`, at `opacity`. What is left of the device transform once the
// painter's own is reset (a widget's offset in its window's buffer, a
// denser device's scale) is undone, so the image lands pixel for pixel.
void layOn(const QImage& image, QPoint pixel, double opacity, QPainter& painter) {
  painter.resetTransform();
  const QTransform residual = painter.deviceTransform();
  painter.setWorldTransform(QTransform::fromTranslate(pixel.x(), pixel.y()) * residual.inverted());
  painter.setOpacity(painter.opacity() * std::clamp(opacity, 0.0, 1.0));
  painter.drawImage(QPointF(0, 0), image);
}

}  // namespace

void QPainterRenderer::render(const DisplayList& list, QPainter& painter) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  draw(list.items(), painter);
  painter.restore();
}

QImage QPainterRenderer::renderImage(const DisplayList& list, Size size, double scale) const {
  const int width = std::max(1, static_cast<int>(std::ceil(size.width * scale)));
  const int height = std::max(1, static_cast<int>(std::ceil(size.height * scale)));
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.scale(scale, scale);
  render(list, painter);
  return image;
}

void QPainterRenderer::draw(const std::vector<DisplayItem>& items, QPainter& painter) const {
  for (const auto& item : items) {
    if (const auto* fill = std::get_if<FillItem>(&item.value)) {
      if (isDrawable(fill->path)) painter.fillPath(qtPath(fill->path, fill->rule), qtBrush(fill->paint, label_));
    } else if (const auto* stroke = std::get_if<StrokeItem>(&item.value)) {
      if (isDrawable(stroke->path)) painter.strokePath(qtPath(stroke->path), qtPen(*stroke, label_));
    } else if (const auto* image = std::get_if<ImageItem>(&item.value)) {
      if (!image->image || image->image->width <= 0 || image->image->height <= 0) continue;
      const QImage source(reinterpret_cast<const uchar*>(image->image->pixels.data()), image->image->width,
                          image->image->height, image->image->width * 4, QImage::Format_ARGB32_Premultiplied);
      painter.save();
      painter.setRenderHint(QPainter::SmoothPixmapTransform, image->scaling == ImageItem::Scaling::smooth);
      painter.setOpacity(painter.opacity() * std::clamp(image->opacity, 0.0, 1.0));
      const auto& d = image->destination;
      painter.drawImage(QRectF(d.x, d.y, d.width, d.height), source);
      painter.restore();
    } else if (const auto* text = std::get_if<TextItem>(&item.value)) {
      painter.save();
      painter.setFont(qtFont(text->font, painter.device()->logicalDpiY()));
      painter.setPen(qtColor(text->color, label_));
      painter.drawText(QPointF(text->origin.x, text->origin.y), QString::fromUtf8(text->text.c_str()));
      painter.restore();
    } else {
      drawLayer(std::get<Layer>(item.value), painter);
    }
  }
}

void QPainterRenderer::drawLayer(const Layer& layer, QPainter& painter) const {
  // One item at a group opacity is that item at the opacity; several must
  // fade as one, so that where they overlap is no denser than the rest.
  const bool single = layer.items.size() == 1 && !std::holds_alternative<Layer>(layer.items.front().value);
  const bool direct =
      layer.shadows.empty() && !(layer.blurRadius > 0) && !layer.mask && (layer.opacity >= 1 || single);
  if (!direct) {
    drawOffscreen(layer, painter);
    return;
  }
  painter.save();
  applyTransform(painter, layer.transform);
  for (const auto& clip : layer.clips) painter.setClipPath(qtPath(clip), Qt::IntersectClip);
  painter.setOpacity(painter.opacity() * std::clamp(layer.opacity, 0.0, 1.0));
  draw(layer.items, painter);
  painter.restore();
}

void QPainterRenderer::drawOffscreen(const Layer& layer, QPainter& painter) const {
  painter.save();
  applyTransform(painter, layer.transform);
  for (const auto& clip : layer.clips) painter.setClipPath(qtPath(clip), Qt::IntersectClip);

  // The group is drawn on its own in the device's pixels, over the part of
  // the device its content and blur can reach. What the painter's own
  // coordinates become there (`base`) may hold an offset (a widget drawing
  // into its window's buffer) and a pixel density.
  const QTransform device = painter.deviceTransform();
  const QTransform base = painter.combinedTransform().inverted() * device;
  const QRect deviceRect =
      base.mapRect(QRectF(0, 0, painter.device()->width(), painter.device()->height())).toAlignedRect();
  // Lengths in points become pixels by the transform's scale.
  const double pixelsPerPoint = std::sqrt(std::abs(device.determinant()));
  double reach = blurReach(layer.blurRadius);
  for (const auto& shadow : layer.shadows) {
    reach = std::max(reach, blurReach(shadow.radius) + std::max(std::abs(shadow.offset.x), std::abs(shadow.offset.y)));
  }
  QRect area = deviceRect;
  if (auto bounds = itemBounds(layer.items)) {
    const Rect r = bounds->insetBy(-reach, -reach);
    const QRectF mapped = device.mapRect(QRectF(r.x, r.y, r.width, r.height));
    // Coordinates that are not finite (or too large for pixels) leave the whole device.
    const QRectF limit = QRectF(deviceRect).adjusted(-1, -1, 1, 1);
    if (std::isfinite(mapped.x()) && std::isfinite(mapped.y()) && std::isfinite(mapped.width()) &&
        std::isfinite(mapped.height())) {
      area = mapped.intersected(limit).toAlignedRect().intersected(deviceRect);
    }
  }
  QImage group = area.isEmpty() ? QImage() : transparentImage(area.size());
  if (group.isNull()) {
    painter.restore();
    return;
  }
  const QTransform toGroup = device * QTransform::fromTranslate(-area.x(), -area.y());
  {
    QPainter inner(&group);
    inner.setRenderHints(painter.renderHints());
    inner.setTransform(toGroup);
    draw(layer.items, inner);
  }
  if (layer.blurRadius > 0) blur(group, layer.blurRadius * pixelsPerPoint);
  if (!layer.shadows.empty()) {
    std::vector<std::optional<QPoint>> offsets;
    for (const auto& shadow : layer.shadows) {
      const QPointF offset = device.map(QPointF(shadow.offset.x, shadow.offset.y)) - device.map(QPointF(0, 0));
      // An offset that is not finite, or larger than the group, moves the shadow out of sight.
      const bool inSight = std::isfinite(offset.x()) && std::isfinite(offset.y()) &&
                           std::abs(offset.x()) < area.width() && std::abs(offset.y()) < area.height();
      offsets.push_back(inSight ? std::optional(offset.toPoint()) : std::nullopt);
    }
    group = withShadows(group, layer.shadows, offsets, pixelsPerPoint, label_);
    if (group.isNull()) {
      painter.restore();
      return;
    }
  }
  if (layer.mask) {
    QPainter masking(&group);
    masking.setTransform(toGroup);
    masking.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    const QRectF whole = toGroup.inverted().mapRect(QRectF(group.rect()));
    masking.fillRect(whole.adjusted(-1, -1, 1, 1), qtBrush(*layer.mask, label_));
  }

  layOn(group, area.topLeft(), layer.opacity, painter);
  painter.restore();
}

}  // namespace platform

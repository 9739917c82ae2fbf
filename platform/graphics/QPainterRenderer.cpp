#include "platform/graphics/QPainterRenderer.h"

#include "platform/graphics/BilinearEnlarge.h"
#include "platform/graphics/Blur.h"
#include "platform/graphics/DirectShapes.h"
#include "platform/text/QtFonts.h"

#include <QLinearGradient>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <optional>
#include <vector>

namespace platform {
namespace {

// How far a blur of `radius` reaches: three standard deviations.
double blurReach(double radius) { return radius > 0 ? 1.5 * radius + 1 : 0; }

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

// Premultiplied `top` over `bottom`, both 0xAARRGGBB.
std::uint32_t over(std::uint32_t top, std::uint32_t bottom) {
  const std::uint32_t keep = 255 - (top >> 24);
  if (keep == 255) return bottom;
  if (keep == 0) return top;
  auto channel = [&](int shift) {
    const std::uint32_t t = (top >> shift) & 0xFF;
    const std::uint32_t b = (bottom >> shift) & 0xFF;
    return std::min<std::uint32_t>(255, t + (b * keep + 127) / 255) << shift;
  };
  return channel(24) | channel(16) | channel(8) | channel(0);
}

// Puts the layer's shadows beneath its drawn group, in place: each shadow
// is the group's alpha blurred, tinted with its colour and moved by its
// offset (whole device pixels), drawn over the shadows before it.
void composeShadows(QImage& group, const std::vector<Shadow>& shadows, const std::vector<QPoint>& offsets,
                    double pixelsPerPoint, const Color& label) {
  const int width = group.width();
  const int height = group.height();
  const std::size_t count = static_cast<std::size_t>(width) * height;
  std::vector<std::uint8_t> alpha(count);
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(group.constScanLine(y));
    for (int x = 0; x < width; ++x) alpha[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint8_t>(row[x] >> 24);
  }
  std::vector<std::uint32_t> beneath(count, 0);
  std::vector<std::uint8_t> mask(count);
  for (std::size_t i = 0; i < shadows.size(); ++i) {
    mask = alpha;
    gaussianBlur(mask.data(), width, height, width, 1, shadows[i].radius * pixelsPerPoint);
    const QColor color = qtColor(shadows[i].color, label);
    const std::uint32_t a = static_cast<std::uint32_t>(color.alpha());
    const std::uint32_t r = static_cast<std::uint32_t>(color.red()) * a / 255;
    const std::uint32_t g = static_cast<std::uint32_t>(color.green()) * a / 255;
    const std::uint32_t b = static_cast<std::uint32_t>(color.blue()) * a / 255;
    const int dx = offsets[i].x();
    const int dy = offsets[i].y();
    for (int y = std::max(0, dy); y < std::min(height, height + dy); ++y) {
      for (int x = std::max(0, dx); x < std::min(width, width + dx); ++x) {
        const std::uint32_t m = mask[static_cast<std::size_t>(y - dy) * width + (x - dx)];
        if (m == 0) continue;
        const std::uint32_t tint = ((a * m + 127) / 255) << 24 | ((r * m + 127) / 255) << 16 |
                                   ((g * m + 127) / 255) << 8 | ((b * m + 127) / 255);
        std::uint32_t& pixel = beneath[static_cast<std::size_t>(y) * width + x];
        pixel = over(tint, pixel);
      }
    }
  }
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(group.scanLine(y));
    for (int x = 0; x < width; ++x) row[x] = over(row[x], beneath[static_cast<std::size_t>(y) * width + x]);
  }
}

// A transparent image for drawing a group in. Its memory is kept from one
// drawing to the next on each thread, one buffer per level of nesting:
// fresh memory costs a page fault per page the first time it is touched,
// which for the small patches of a glow costs more than drawing them. Very
// large images are not kept.
class GroupImage {
public:
  GroupImage(int width, int height) {
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    const auto stride = static_cast<qsizetype>(width) * 4;
    if (bytes > keptBytes) {
      // Zeroed memory is a transparent image, without a fill pass.
      auto* memory = static_cast<uchar*>(std::calloc(bytes, 1));
      if (memory != nullptr) image = QImage(memory, width, height, stride, QImage::Format_ARGB32_Premultiplied, std::free, memory);
      return;
    }
    Levels& levels = kept();
    level_ = levels.inUse++;
    if (levels.buffers.size() <= level_) levels.buffers.emplace_back();
    std::vector<uchar>& buffer = levels.buffers[level_];
    if (buffer.size() < bytes) buffer.resize(bytes);
    std::fill_n(buffer.data(), bytes, uchar{0});
    image = QImage(buffer.data(), width, height, stride, QImage::Format_ARGB32_Premultiplied);
  }
  ~GroupImage() {
    if (level_ != none) --kept().inUse;
  }
  GroupImage(const GroupImage&) = delete;
  GroupImage& operator=(const GroupImage&) = delete;

  QImage image;  // null when memory ran out

private:
  static constexpr std::size_t keptBytes = std::size_t{4} << 20;
  static constexpr std::size_t none = static_cast<std::size_t>(-1);
  struct Levels {
    std::deque<std::vector<uchar>> buffers;
    std::size_t inUse = 0;
  };
  static Levels& kept() {
    thread_local Levels levels;
    return levels;
  }

  std::size_t level_ = none;
};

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

// The alpha of a fill or stroke in one fixed colour, resolved; none for
// anything else.
std::optional<double> solidAlpha(const DisplayItem& item, const Color& label) {
  const Paint* paint = nullptr;
  if (const auto* fill = std::get_if<FillItem>(&item.value)) paint = &fill->paint;
  if (const auto* stroke = std::get_if<StrokeItem>(&item.value)) paint = &stroke->paint;
  const auto* color = paint != nullptr ? std::get_if<Color>(paint) : nullptr;
  if (color == nullptr) return std::nullopt;
  return std::clamp(color->resolved(label).alpha, 0.0, 1.0);
}

const Path& pathOf(const DisplayItem& item) {
  if (const auto* fill = std::get_if<FillItem>(&item.value)) return fill->path;
  return std::get<StrokeItem>(item.value).path;
}

// The same fill or stroke in its colour made opaque.
DisplayItem opaque(const DisplayItem& item, const Color& label) {
  DisplayItem result = item;
  Paint& paint = std::holds_alternative<FillItem>(result.value) ? std::get<FillItem>(result.value).paint
                                                                : std::get<StrokeItem>(result.value).paint;
  Color color = std::get<Color>(paint).resolved(label);
  color.alpha = 1;
  paint = color;
  return result;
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
    if (drawDirectly(item, painter, label_)) continue;
    // Qt blends a translucent colour span by span and hands every few dozen
    // spans to worker threads, which costs far more than the blending: the
    // shape is drawn opaque into an image of its own instead, in the
    // device's pixels, and laid on at the colour's opacity, which gives the
    // same pixels to a level.
    if (const auto alpha = solidAlpha(item, label_)) {
      if (!(*alpha > 0) || !(painter.opacity() > 0) || !isDrawable(pathOf(item))) continue;
      if (*alpha * painter.opacity() < 1) {
        Layer layer;
        layer.items.push_back(opaque(item, label_));
        layer.opacity = *alpha;
        drawOffscreen(layer, painter);
        continue;
      }
    }
    if (const auto* fill = std::get_if<FillItem>(&item.value)) {
      painter.fillPath(qtPath(fill->path, fill->rule), qtBrush(fill->paint, label_));
    } else if (const auto* stroke = std::get_if<StrokeItem>(&item.value)) {
      painter.strokePath(qtPath(stroke->path), qtPen(*stroke, label_));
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
  if (drawBlurredDiscDirectly(layer, painter, label_)) return;
  const bool single = layer.items.size() == 1 && !std::holds_alternative<Layer>(layer.items.front().value);
  const bool direct =
      layer.shadows.empty() && !(layer.blurRadius > 0) && !layer.mask && (layer.opacity >= 1 || single);
  if (direct) {
    painter.save();
    applyTransform(painter, layer.transform);
    for (const auto& clip : layer.clips) painter.setClipPath(qtPath(clip), Qt::IntersectClip);
    painter.setOpacity(painter.opacity() * std::clamp(layer.opacity, 0.0, 1.0));
    draw(layer.items, painter);
    painter.restore();
    return;
  }
  // A blurred shape in one translucent colour (a glow): blurring, shadows
  // and masks scale with the group's alpha, so the colour's alpha can join
  // the group's opacity and the shape is drawn opaque.
  if (single) {
    if (const auto alpha = solidAlpha(layer.items.front(), label_); alpha && *alpha < 1) {
      if (!(*alpha > 0)) return;
      Layer opaqueLayer = layer;
      opaqueLayer.items.front() = opaque(layer.items.front(), label_);
      opaqueLayer.opacity = layer.opacity * *alpha;
      drawOffscreen(opaqueLayer, painter);
      return;
    }
  }
  drawOffscreen(layer, painter);
}

void QPainterRenderer::drawOffscreen(const Layer& layer, QPainter& painter) const {
  painter.save();
  applyTransform(painter, layer.transform);
  for (const auto& clip : layer.clips) painter.setClipPath(qtPath(clip), Qt::IntersectClip);

  // The group is drawn on its own, in device pixels, over the part of the
  // device its content and blur can reach.
  // In the device's pixels. What the painter's own coordinates become there
  // (`base`) may hold an offset (a widget drawing into its window's buffer)
  // and a pixel density.
  const QTransform device = painter.deviceTransform();
  const QTransform base = painter.combinedTransform().inverted() * device;
  const QRect deviceRect =
      base.mapRect(QRectF(0, 0, painter.device()->width(), painter.device()->height())).toAlignedRect();
  QRect area = deviceRect;
  if (auto bounds = itemBounds(layer.items)) {
    double reach = blurReach(layer.blurRadius);
    for (const auto& shadow : layer.shadows) {
      reach = std::max(reach, blurReach(shadow.radius) + std::max(std::abs(shadow.offset.x), std::abs(shadow.offset.y)));
    }
    const Rect r = bounds->insetBy(-reach, -reach);
    const QRectF mapped = device.mapRect(QRectF(r.x, r.y, r.width, r.height));
    // Coordinates that are not finite (or too large for pixels) leave the whole device.
    const QRectF limit = QRectF(deviceRect).adjusted(-1, -1, 1, 1);
    if (std::isfinite(mapped.x()) && std::isfinite(mapped.y()) && std::isfinite(mapped.width()) &&
        std::isfinite(mapped.height())) {
      area = mapped.intersected(limit).toAlignedRect().intersected(deviceRect);
    }
  }
  if (area.isEmpty()) {
    painter.restore();
    return;
  }
  // Lengths in points become pixels by the transform's scale.
  const double pixelsPerPoint = std::sqrt(std::abs(device.determinant()));

  // A glow (a blur without shadows or a mask) is drawn and blurred small
  // and enlarged again.
  const double blurPixels = layer.blurRadius > 0 ? layer.blurRadius * pixelsPerPoint : 0;
  const ReducedBlur reduction =
      layer.shadows.empty() && !layer.mask ? reducedBlur(blurPixels) : ReducedBlur{1, blurPixels};
  const int factor = reduction.factor;
  const int width = area.width();
  const int height = area.height();
  GroupImage drawn((width + factor - 1) / factor, (height + factor - 1) / factor);
  if (drawn.image.isNull()) {
    painter.restore();
    return;
  }
  QImage& group = drawn.image;
  {
    QPainter inner(&group);
    inner.setRenderHints(painter.renderHints());
    inner.setTransform(device * QTransform::fromTranslate(-area.x(), -area.y()) *
                       QTransform::fromScale(1.0 / factor, 1.0 / factor));
    draw(layer.items, inner);
  }
  if (reduction.radius > 0) {
    gaussianBlur(group.bits(), group.width(), group.height(), static_cast<int>(group.bytesPerLine()), 4, reduction.radius);
  }
  if (factor > 1) {
    GroupImage enlarged(width, height);
    if (enlarged.image.isNull()) {
      painter.restore();
      return;
    }
    enlargeBilinear({group.bits(), group.width(), group.height(), static_cast<int>(group.bytesPerLine())}, factor,
                    {enlarged.image.bits(), width, height, static_cast<int>(enlarged.image.bytesPerLine())});
    layOn(enlarged.image, area.topLeft(), layer.opacity, painter);
    painter.restore();
    return;
  }
  if (!layer.shadows.empty()) {
    std::vector<QPoint> offsets;
    for (const auto& shadow : layer.shadows) {
      const QPointF offset = device.map(QPointF(shadow.offset.x, shadow.offset.y)) - device.map(QPointF(0, 0));
      // An offset that is not finite, or larger than the group, moves the shadow out of sight.
      const bool inSight = std::isfinite(offset.x()) && std::isfinite(offset.y()) &&
                           std::abs(offset.x()) < width && std::abs(offset.y()) < height;
      offsets.push_back(inSight ? offset.toPoint() : QPoint(width, height));
    }
    composeShadows(group, layer.shadows, offsets, pixelsPerPoint, label_);
  }
  if (layer.mask) {
    QPainter masking(&group);
    const QTransform toGroup = device * QTransform::fromTranslate(-area.x(), -area.y());
    masking.setTransform(toGroup);
    masking.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    const QRectF whole = toGroup.inverted().mapRect(QRectF(0, 0, width, height));
    masking.fillRect(whole.adjusted(-1, -1, 1, 1), qtBrush(*layer.mask, label_));
  }

  layOn(group, area.topLeft(), layer.opacity, painter);
  painter.restore();
}

}  // namespace platform

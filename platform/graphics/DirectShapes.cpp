#include "platform/graphics/DirectShapes.h"

#include "platform/graphics/AreaCoverage.h"
#include "platform/graphics/CoverageShapes.h"
#include "platform/graphics/FlatPath.h"
#include "platform/graphics/StrokeOutline.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace platform {
namespace {

// Where and how a painter's drawing may go straight into its image.
struct Target {
  QImage* image = nullptr;
  double scale = 1;   // device pixels per point
  double dx = 0, dy = 0;
  double opacity = 1;
  QRegion region;  // the pixels that may change

  Point map(Point p) const { return {p.x * scale + dx, p.y * scale + dy}; }
};

std::optional<Target> targetOf(QPainter& painter) {
  QPaintEngine* engine = painter.paintEngine();
  if (engine == nullptr || engine->type() != QPaintEngine::Raster) return std::nullopt;
  // A widget paints into its window's buffer: the engine's device.
  QPaintDevice* device = engine->paintDevice();
  if (device == nullptr || device->devType() != QInternal::Image) return std::nullopt;
  auto* image = static_cast<QImage*>(device);
  if (image->format() != QImage::Format_ARGB32_Premultiplied) return std::nullopt;
  if (painter.hasClipping() || painter.compositionMode() != QPainter::CompositionMode_SourceOver ||
      !painter.testRenderHint(QPainter::Antialiasing)) {
    return std::nullopt;
  }
  const QTransform t = painter.deviceTransform();
  if (t.type() > QTransform::TxScale || t.m11() != t.m22() || !(t.m11() > 0)) return std::nullopt;
  Target target;
  target.image = image;
  target.scale = t.m11();
  target.dx = t.dx();
  target.dy = t.dy();
  target.opacity = std::clamp(painter.opacity(), 0.0, 1.0);
  const QRect whole(0, 0, image->width(), image->height());
  const QRegion system = engine->systemClip();
  target.region = system.isEmpty() ? QRegion(whole) : system.intersected(whole);
  return target;
}

// The colour with `opacity` folded in, premultiplied, as 0xAARRGGBB.
std::uint32_t premultiplied(const Color& color, double opacity) {
  const double a = std::clamp(color.alpha, 0.0, 1.0) * std::clamp(opacity, 0.0, 1.0);
  auto channel = [](double value) { return static_cast<std::uint32_t>(std::clamp(value, 0.0, 1.0) * 255 + 0.5); };
  return channel(a) << 24 | channel(std::clamp(color.red, 0.0, 1.0) * a) << 16 |
         channel(std::clamp(color.green, 0.0, 1.0) * a) << 8 | channel(std::clamp(color.blue, 0.0, 1.0) * a);
}

// Runs `draw` once for each rectangle of the region that may change.
template <typename Draw>
void onCanvas(const Target& target, Draw draw) {
  // The painter has made the image its own: writing through its bits
  // reaches what it draws into without a copy.
  auto* pixels = reinterpret_cast<std::uint32_t*>(const_cast<uchar*>(target.image->constBits()));
  const int stride = static_cast<int>(target.image->bytesPerLine() / 4);
  for (const QRect& rect : target.region) {
    draw(PixelCanvas{pixels, stride, rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1});
  }
}

struct Segment {
  Point from, to;
};

std::optional<Segment> segmentOf(const Path& path) {
  const auto& e = path.elements();
  if (e.size() != 2 || e[0].kind != Path::Element::Kind::move || e[1].kind != Path::Element::Kind::line) {
    return std::nullopt;
  }
  const Segment segment{e[0].points[0], e[1].points[0]};
  for (const Point p : {segment.from, segment.to}) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
  }
  return segment;
}

// Shapes smaller than this, in pixels, are left to Qt: their edges are too
// curved across a pixel for coverage taken as a straight edge.
constexpr double smallestRadius = 8;
// Beyond this the coverage would be worked out over far too many pixels.
constexpr double largestExtent = 1 << 15;

bool drawCircle(const Target& target, const Path::Circle& circle, bool filled, double width, std::uint32_t pixel) {
  const Point centre = target.map(circle.centre);
  const double radius = circle.radius * target.scale;
  if (radius < smallestRadius || radius + width > largestExtent) return false;
  if (!filled && !(width > 0)) return false;
  onCanvas(target, [&](const PixelCanvas& canvas) {
    if (filled) {
      fillDisc(canvas, centre, radius, pixel);
    } else {
      strokeCircle(canvas, centre, radius, width, pixel);
    }
  });
  return true;
}

bool drawSegment(const Target& target, const Segment& segment, double width, bool squareCaps, std::uint32_t pixel) {
  const Point from = target.map(segment.from), to = target.map(segment.to);
  // Squared and summed without the library hypot's care for overflow: an
  // infinite length is refused below.
  const double length = std::sqrt((to.x - from.x) * (to.x - from.x) + (to.y - from.y) * (to.y - from.y));
  if (!(width > 0) || !(length > 1e-6) || length + width > largestExtent) return false;
  onCanvas(target, [&](const PixelCanvas& canvas) { strokeSegment(canvas, from, to, width, squareCaps, pixel); });
  return true;
}

// Paths no larger than these many pixels each way, their stroke included,
// are filled here by exact area: for them the toolkit's set-up (its path,
// its stroker, its rasterizer, or for a translucent colour an image of
// their own) costs more than their few pixels. Measured per shape against
// Qt: strokes with round caps and joins take a quarter to a third of Qt's
// time at every size up to 64 (others about as long); translucent fills
// less up to about 32, as long at 48, longer at 64. Opaque fills Qt lays
// on quickly: here only small polygons, a symbol's patch (about half Qt's
// time at 8 pixels); curved ones, cut into many short edges, take longer
// here even at 8 pixels.
constexpr double smallStrokeSide = 64;
constexpr double smallFillSide = 48;
constexpr double smallOpaquePolygonSide = 12;

bool hasCurves(const Path& path) {
  return std::any_of(path.elements().begin(), path.elements().end(),
                     [](const Path::Element& e) { return e.kind == Path::Element::Kind::cubic; });
}

// How far a flattened curve or arc may stray from the true one, in pixels:
// a sliver this thin along a pixel's edge is under two levels of coverage.
constexpr double flatness = 0.02;

bool drawSmallPath(const Target& target, const Path& path, const FillItem* fill, const StrokeItem* stroke,
                   std::uint32_t pixel) {
  const PixelMapping mapping{target.scale, target.dx, target.dy};
  // How far the drawing reaches beyond the path's points.
  double reach = 0;
  if (stroke != nullptr) {
    const StrokeStyle& style = stroke->style;
    const double width = style.width * target.scale;
    reach = width / 2 * (style.cap == StrokeStyle::Cap::square ? std::numbers::sqrt2 : 1);
    if (style.join == StrokeStyle::Join::miter) reach = std::max(reach, width * style.miterLimit);
  }
  const Rect bounds = path.bounds();
  const Point low = mapping({bounds.minX(), bounds.minY()}), high = mapping({bounds.maxX(), bounds.maxY()});
  const double across = high.x - low.x + 2 * reach, down = high.y - low.y + 2 * reach;
  const bool opaqueFill = fill != nullptr && pixel >> 24 == 255;
  const double largest = opaqueFill ? smallOpaquePolygonSide : fill != nullptr ? smallFillSide : smallStrokeSide;
  if (!(across <= largest) || !(down <= largest) || (opaqueFill && hasCurves(path))) return false;
  thread_local FlatPath centre, outline;
  if (!flattenPath(path, mapping, flatness, centre)) return false;
  const FlatPath* polygons = &centre;
  FillItem::Rule rule = FillItem::Rule::nonZero;
  if (stroke != nullptr) {
    StrokeStyle style = stroke->style;
    style.width *= target.scale;
    if (!strokeOutline(centre, style, flatness, outline)) return false;
    polygons = &outline;
  } else {
    rule = fill->rule;
  }
  onCanvas(target, [&](const PixelCanvas& canvas) { fillPolygons(canvas, *polygons, rule, pixel); });
  return true;
}

}  // namespace

bool drawDirectly(const DisplayItem& item, QPainter& painter, const Color& label) {
  const auto* fill = std::get_if<FillItem>(&item.value);
  const auto* stroke = std::get_if<StrokeItem>(&item.value);
  const Paint* paint = fill != nullptr ? &fill->paint : stroke != nullptr ? &stroke->paint : nullptr;
  const Color* color = paint != nullptr ? std::get_if<Color>(paint) : nullptr;
  if (color == nullptr) return false;
  const auto target = targetOf(painter);
  if (!target) return false;
  const std::uint32_t pixel = premultiplied(color->resolved(label), target->opacity);
  const Path& path = fill != nullptr ? fill->path : stroke->path;
  const double width = stroke != nullptr ? stroke->style.width * target->scale : 0;
  if (const auto circle = path.asCircle()) {
    if (drawCircle(*target, *circle, fill != nullptr, width, pixel)) return true;
  } else if (stroke != nullptr && stroke->style.cap != StrokeStyle::Cap::round) {
    // Round caps are small discs, too curved for coverage taken as straight edges.
    if (const auto segment = segmentOf(path)) {
      if (drawSegment(*target, *segment, width, stroke->style.cap == StrokeStyle::Cap::square, pixel)) return true;
    }
  }
  return drawSmallPath(*target, path, fill, stroke, pixel);
}

bool drawBlurredDiscDirectly(const Layer& layer, QPainter& painter, const Color& label) {
  if (!(layer.blurRadius > 0) || !layer.shadows.empty() || layer.mask || !layer.clips.empty() ||
      !layer.transform.isIdentity() || layer.items.size() != 1) {
    return false;
  }
  const auto* fill = std::get_if<FillItem>(&layer.items.front().value);
  const Color* color = fill != nullptr ? std::get_if<Color>(&fill->paint) : nullptr;
  if (color == nullptr) return false;
  const auto circle = fill->path.asCircle();
  if (!circle) return false;
  const auto target = targetOf(painter);
  if (!target) return false;
  const Point centre = target->map(circle->centre);
  const double radius = circle->radius * target->scale;
  // The blur's radius is twice its standard deviation.
  const double sigma = layer.blurRadius * target->scale / 2;
  if (radius < smallestRadius || !std::isfinite(sigma) || radius + 3 * sigma > largestExtent) return false;
  const std::uint32_t pixel =
      premultiplied(color->resolved(label), target->opacity * std::clamp(layer.opacity, 0.0, 1.0));
  onCanvas(*target, [&](const PixelCanvas& canvas) { fillBlurredDisc(canvas, centre, radius, sigma, pixel); });
  return true;
}

}  // namespace platform

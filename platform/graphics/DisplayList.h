#pragma once
// What a drawn view produces each time it draws: an ordered list of drawing
// items in the view's own points, origin at the top left, y downward. The
// list holds no toolkit types, so views are tested without pixels, and one
// back end (QPainterRenderer) turns it into pixels.
//
// A `Layer` groups items under a clip, a transform, an opacity, a blur of
// the whole group, shadows (a glow is a shadow without offset) and an alpha
// mask: the group is drawn on its own first, then its shadows beneath it,
// then the group, and the mask applies to the result.

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform {

struct GradientStop {
  double location = 0;  // 0…1 along the gradient's line
  Color color;
  bool operator==(const GradientStop&) const = default;
};

// A linear gradient from `start` to `end`, in the drawing's points.
struct LinearGradient {
  Point start;
  Point end;
  std::vector<GradientStop> stops;

  // Colours spread evenly from 0 to 1.
  static LinearGradient even(Point start, Point end, const std::vector<Color>& colors);
  bool operator==(const LinearGradient&) const = default;
};

using Paint = std::variant<Color, LinearGradient>;

struct StrokeStyle {
  enum class Cap : std::uint8_t { butt, round, square };
  enum class Join : std::uint8_t { miter, round, bevel };
  double width = 1;
  Cap cap = Cap::butt;
  Join join = Join::miter;
  double miterLimit = 10;
  bool operator==(const StrokeStyle&) const = default;
};

struct FillItem {
  enum class Rule : std::uint8_t { nonZero, evenOdd };
  Path path;
  Paint paint;
  Rule rule = Rule::nonZero;
  bool operator==(const FillItem&) const = default;
};

struct StrokeItem {
  Path path;
  Paint paint;
  StrokeStyle style;
  bool operator==(const StrokeItem&) const = default;
};

struct ImageItem {
  enum class Scaling : std::uint8_t { nearest, smooth };
  SharedImage image;
  Rect destination;
  Scaling scaling = Scaling::smooth;
  double opacity = 1;
  bool operator==(const ImageItem&) const = default;
};

// One line of text whose baseline starts at `origin`.
struct TextItem {
  std::string text;  // UTF-8
  Point origin;
  Font font;
  Color color;
  bool operator==(const TextItem&) const = default;
};

struct Shadow {
  Color color;
  double radius = 0;  // the blur's radius in points
  Point offset;
  bool operator==(const Shadow&) const = default;
};

// Scale about `anchor`, then translate.
struct Transform {
  double scale = 1;
  Point anchor;
  Point translation;
  bool isIdentity() const { return scale == 1 && translation == Point{}; }
  bool operator==(const Transform&) const = default;
};

struct DisplayItem;

struct Layer {
  std::vector<DisplayItem> items;
  std::vector<Path> clips;  // each clip narrows the one before (non-zero, antialiased)
  Transform transform;
  double opacity = 1;
  double blurRadius = 0;
  std::vector<Shadow> shadows;  // drawn in this order, all beneath the items
  // The gradient's alpha multiplies the whole group's, shadows included
  // (black at 0 hides, black at 1 keeps); no mask keeps everything.
  std::optional<LinearGradient> mask;
  bool operator==(const Layer&) const;
};

struct DisplayItem {
  std::variant<FillItem, StrokeItem, ImageItem, TextItem, Layer> value;
  bool operator==(const DisplayItem&) const = default;
};

inline bool Layer::operator==(const Layer& other) const {
  return items == other.items && clips == other.clips && transform == other.transform && opacity == other.opacity &&
         blurRadius == other.blurRadius && shadows == other.shadows && mask == other.mask;
}

class DisplayList {
public:
  void fill(Path path, Paint paint, FillItem::Rule rule = FillItem::Rule::nonZero);
  void stroke(Path path, Paint paint, StrokeStyle style);
  void image(SharedImage image, Rect destination, ImageItem::Scaling scaling = ImageItem::Scaling::smooth,
             double opacity = 1);
  void text(std::string text, Point origin, Font font, Color color);
  void layer(Layer layer);
  // Appends every item of `other`.
  void append(const DisplayList& other);

  // Wraps every item drawn so far into one layer and returns it, leaving the
  // list empty.
  Layer takeAsLayer();

  const std::vector<DisplayItem>& items() const { return items_; }
  std::vector<DisplayItem>& items() { return items_; }
  bool isEmpty() const { return items_.empty(); }

  bool operator==(const DisplayList&) const = default;

private:
  std::vector<DisplayItem> items_;
};

}  // namespace platform

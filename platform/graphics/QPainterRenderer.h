#pragma once
// The one back end of display lists: draws them with QPainter. Shapes,
// strokes, gradients, images and text are Qt's own drawing. A layer with a
// blur, shadows, a mask or a group opacity over several items is drawn into
// an image of its own first (only as large as its content and its blur's
// reach), blurred with Qt's blur, given its shadows and mask with Qt's
// composition modes and laid on at its opacity. Main thread only (text needs
// the GUI application); each call is independent.

#include "platform/graphics/Color.h"
#include "platform/graphics/DisplayList.h"

#include <QImage>

class QPainter;

namespace platform {

class QPainterRenderer {
public:
  // `label` is what label-coloured paint resolves to (Appearance::labelColor).
  explicit QPainterRenderer(Color label = Color::black(0.85)) : label_(label) {}

  // Draws `list` through the painter's current transform, clip and opacity.
  void render(const DisplayList& list, QPainter& painter) const;

  // A transparent image of `size` points at `scale` pixels per point with
  // `list` drawn in it.
  QImage renderImage(const DisplayList& list, Size size, double scale = 1) const;

private:
  void draw(const std::vector<DisplayItem>& items, QPainter& painter) const;
  void drawLayer(const Layer& layer, QPainter& painter) const;
  // The layer drawn into an image of its own first, then laid on.
  void drawOffscreen(const Layer& layer, QPainter& painter) const;

  Color label_;
};

}  // namespace platform

#pragma once
// The glass rim: a one-point ring just inside a rounded rectangle, brightest
// along the top edge, fading out by three quarters of the height, with a
// faint line along the bottom. It never takes a click: clicks pass through to
// what lies beneath. Main thread only.

#include "TolvaneKit/Dizuruvi/Dizuruvi.h"
#include "platform/graphics/DisplayList.h"

#include <QWidget>

namespace tolvane::kit {

class GlassEdgeHighlightView final : public QWidget {
public:
  explicit GlassEdgeHighlightView(QWidget* parent = nullptr);

  double cornerRadius() const { return cornerRadius_; }
  // Redraws the ring at the new radius.
  void setCornerRadius(double radius);

  // The ring for a view of `size`: the rounded rectangle of the bounds inset
  // by 0.5 points, stroked 1 point wide with the rim gradient from the top
  // edge (location 0) to the bottom edge (location 1). A radius above half
  // the inset rectangle is drawn as half.
  static platform::DisplayList drawing(platform::Size size, double cornerRadius);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  double cornerRadius_ = Dizuruvi::cornerRadius;
};

}  // namespace tolvane::kit

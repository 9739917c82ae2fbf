/*
 * Paints its fill as an antialiased rounded path and runs an optional action on a left click.
 */
#include "app/Windows/RoundedBox.h"

#include "app/Windows/WindowWidgets.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace tolvane {

RoundedBox::RoundedBox(platform::Color fill, double radius, int padding, QWidget* parent)
    : QWidget(parent), fill_(fill), radius_(radius) {
  // A translucent background leaves the corners outside the rounded path showing what lies
  // beneath.
  setAttribute(Qt::WA_TranslucentBackground);
  // The padding is set as contents margins, so a layout placed in the box keeps that inset.
  setContentsMargins(padding, padding, padding, padding);
}

void RoundedBox::setAction(std::function<void()> action) {
  action_ = std::move(action);
  setCursor(Qt::PointingHandCursor);
}

void RoundedBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), radius_, radius_);
  painter.fillPath(shape, qtColour(fill_));
}

void RoundedBox::mouseReleaseEvent(QMouseEvent* event) {
  // The action runs only when the left button is released inside the box, so pressing and then
  // dragging out cancels the click.
  if (action_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    const auto action = action_;  // the action may rebuild the panel and delete this box
    action();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

}  // namespace tolvane

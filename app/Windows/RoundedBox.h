#pragma once
// A box with a filled rounded background and an inner padding, optionally
// clickable as a whole (the permissions banner). Main thread only.

#include "platform/graphics/Color.h"

#include <QWidget>

#include <functional>

namespace tolvane {

class RoundedBox final : public QWidget {
public:
  RoundedBox(platform::Color fill, double radius, int padding, QWidget* parent = nullptr);
  // Makes the whole box a button running `action` on a click.
  void setAction(std::function<void()> action);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  platform::Color fill_;
  double radius_;
  std::function<void()> action_;
};

}  // namespace tolvane

#pragma once
// Reading colours back from offscreen grabs of the windows.

#include <QImage>
#include <QRect>
#include <QWidget>

#include <functional>

namespace tolvane::test {

// The widget as drawn inside its window, in the window's pixels.
inline QImage grabWindowOf(QWidget& widget) {
  return widget.window()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

inline QRect areaInWindow(QWidget& widget) {
  return {widget.mapTo(widget.window(), QPoint(0, 0)), widget.size()};
}

// How many pixels of `area` satisfy `test`.
inline int countPixels(const QImage& image, const QRect& area, const std::function<bool(QColor)>& test) {
  int count = 0;
  const QRect clipped = area.intersected(image.rect());
  for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
    for (int x = clipped.left(); x <= clipped.right(); ++x) {
      if (test(image.pixelColor(x, y))) ++count;
    }
  }
  return count;
}

inline bool greenish(QColor c) { return c.green() > c.red() + 40 && c.green() > c.blue() + 30; }
inline bool reddish(QColor c) { return c.red() > c.green() + 60 && c.red() > c.blue() + 60; }
inline bool tinted(QColor c) { return greenish(c) || reddish(c) || std::abs(c.blue() - c.red()) > 40; }

}  // namespace tolvane::test

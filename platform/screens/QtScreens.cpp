#include "platform/screens/QtScreens.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace platform {
namespace {

// Qt's global rectangles have y downward from the top of the virtual desktop.
Rect flipped(const QRect& r, const QRect& primary) {
  return {static_cast<double>(r.x() - primary.x()), static_cast<double>(primary.y() + primary.height() - (r.y() + r.height())),
          static_cast<double>(r.width()), static_cast<double>(r.height())};
}

}  // namespace

std::vector<ScreenInfo> QtScreens::screens() {
  std::vector<ScreenInfo> result;
  QScreen* primary = QGuiApplication::primaryScreen();
  if (primary == nullptr) return result;
  const QRect primaryGeometry = primary->geometry();
  QList<QScreen*> ordered = QGuiApplication::screens();
  ordered.removeAll(primary);
  ordered.prepend(primary);
  for (QScreen* screen : ordered) {
    ScreenInfo info;
    info.frame = flipped(screen->geometry(), primaryGeometry);
    info.visibleFrame = flipped(screen->availableGeometry(), primaryGeometry);
    info.name = screen->name().toStdString();
    result.push_back(std::move(info));
  }
  return result;
}

Point QtScreens::pointerLocation() {
  QScreen* primary = QGuiApplication::primaryScreen();
  const QPoint position = QCursor::pos();
  if (primary == nullptr) return {static_cast<double>(position.x()), static_cast<double>(position.y())};
  const QRect p = primary->geometry();
  return {static_cast<double>(position.x() - p.x()), static_cast<double>(p.y() + p.height() - position.y())};
}

}  // namespace platform

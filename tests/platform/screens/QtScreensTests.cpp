// Qt's screens in y-up points with the primary first.

#include "platform/screens/QtScreens.h"

#include "tests/support/QtOffscreen.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(QtScreensTest, PrimaryComesFirstWithItsOriginAtTheBottomLeft) {
  tolvane::test::ensureOffscreenApplication();
  QtScreens screens;
  const auto list = screens.screens();
  ASSERT_FALSE(list.empty());
  const QRect primary = QGuiApplication::primaryScreen()->geometry();
  EXPECT_EQ(list.front().frame, (Rect{0, 0, static_cast<double>(primary.width()), static_cast<double>(primary.height())}));
  EXPECT_EQ(list.front().safeAreaTop, 0);
  EXPECT_EQ(list.front().name, QGuiApplication::primaryScreen()->name().toStdString());
  // A pointer 10 below the primary's top edge is 10 below its height in y-up points.
  QCursor::setPos(primary.x() + 30, primary.y() + 10);
  const Point pointer = screens.pointerLocation();
  if (QCursor::pos() == QPoint(primary.x() + 30, primary.y() + 10)) {
    EXPECT_EQ(pointer, (Point{30, primary.height() - 10.0}));
  }
}

}  // namespace
}  // namespace platform

/*
 * Turns Qt's screens into ScreenInfo entries, with the primary screen first. Each rectangle is
 * flipped into y-up coordinates relative to the primary screen's bottom-left corner. On X11 it
 * adds RandR output ids, matched by screen name, read through an X connection that each screens()
 * call opens and closes. pointerLocation applies the same flip to the cursor position.
 */
#include "platform/screens/QtScreens.h"

#include "platform/keys/X11ErrorLogging.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstdlib>
#include <map>
#include <string>

namespace platform {
namespace {

// Qt's global rectangles have y downward from the top of the virtual desktop.
Rect flipped(const QRect& r, const QRect& primary) {
  // Example: with the primary at (0, 0, 1920, 1080), a screen at (1920, 0, 1280, 1024) gives x
  // 1920 and y 1080 − 1024 = 56, its bottom edge measured up from the primary's bottom.
  return {static_cast<double>(r.x() - primary.x()), static_cast<double>(primary.y() + primary.height() - (r.y() + r.height())),
          static_cast<double>(r.width()), static_cast<double>(r.height())};
}

// The X RandR outputs by name ("HDMI-1" → its output id), which is how Qt
// names its screens on X11. Empty off X11 or where RandR is missing.
std::map<std::string, std::uint32_t> randrOutputs() {
  std::map<std::string, std::uint32_t> outputs;
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return outputs;
  installX11ErrorLogging();
  // Opens the DISPLAY named by the environment; the connection is closed again before returning.
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return outputs;
  int eventBase = 0;
  int errorBase = 0;
  if (XRRQueryExtension(display, &eventBase, &errorBase)) {
    if (XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display))) {
      for (int i = 0; i < resources->noutput; ++i) {
        if (XRROutputInfo* info = XRRGetOutputInfo(display, resources, resources->outputs[i])) {
          // The name is built from nameLen; if two outputs share a name, the later id wins.
          outputs[std::string(info->name, static_cast<std::size_t>(info->nameLen))] =
              static_cast<std::uint32_t>(resources->outputs[i]);
          XRRFreeOutputInfo(info);
        }
      }
      XRRFreeScreenResources(resources);
    }
  }
  XCloseDisplay(display);
  return outputs;
}

}  // namespace

std::vector<ScreenInfo> QtScreens::screens() {
  std::vector<ScreenInfo> result;
  QScreen* primary = QGuiApplication::primaryScreen();
  if (primary == nullptr) return result;
  const QRect primaryGeometry = primary->geometry();
  const auto outputs = randrOutputs();
  // The primary is moved to the front, and the other screens keep Qt's order.
  QList<QScreen*> ordered = QGuiApplication::screens();
  ordered.removeAll(primary);
  ordered.prepend(primary);
  for (QScreen* screen : ordered) {
    ScreenInfo info;
    info.frame = flipped(screen->geometry(), primaryGeometry);
    info.visibleFrame = flipped(screen->availableGeometry(), primaryGeometry);
    info.name = screen->name().toStdString();
    // A screen whose name has no RandR output keeps outputNumber empty.
    if (const auto found = outputs.find(info.name); found != outputs.end()) info.outputNumber = found->second;
    result.push_back(std::move(info));
  }
  return result;
}

Point QtScreens::pointerLocation() {
  QScreen* primary = QGuiApplication::primaryScreen();
  const QPoint position = QCursor::pos();
  if (primary == nullptr) return {static_cast<double>(position.x()), static_cast<double>(position.y())};
  const QRect p = primary->geometry();
  // The same flip as for screens: with the primary at (0, 0, 1920, 1080), the pointer at (100, 80)
  // becomes (100, 1000). Without a primary, Qt's unflipped position is returned.
  return {static_cast<double>(position.x() - p.x()), static_cast<double>(p.y() + p.height() - position.y())};
}

}  // namespace platform

/*
 * Reads EWMH window properties through one Xlib connection, opened on first use and closed by the
 * destructor. activeWindow and windowsFrontToBack read window ids from root properties and pass
 * each to describe, which builds a DesktopWindow from attributes, root coordinates and per-window
 * properties. Both finish with XSync, so X errors from windows that vanished mid-read reach the
 * logging handler before the answer is returned.
 */
#include "platform/screens/EwmhDesktopWindows.h"

#include "platform/keys/X11ErrorLogging.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cctype>

namespace platform {
namespace {

// The 32-bit items of a property of `type` (Xlib hands them as longs).
std::vector<unsigned long> longs(Display* display, Window window, const char* name, Atom type,
                                 long maximum = 4096) {
  // Empty when the atom was never interned (only_if_exists is True), when the property has another
  // type, or when its format is not 32 bits.
  std::vector<unsigned long> values;
  const Atom property = XInternAtom(display, name, True);
  if (property == None) return values;
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  // Reads from offset 0 up to `maximum` 32-bit items, without deleting the property.
  const int status = XGetWindowProperty(display, window, property, 0, maximum, False, type, &actualType, &format,
                                        &count, &remaining, &data);
  if (status == Success && actualType == type && format == 32 && data != nullptr) {
    // Xlib hands format-32 data as an array of longs, even where long is 64 bits wide, so the cast
    // is to unsigned long.
    const auto* items = reinterpret_cast<const unsigned long*>(data);
    values.assign(items, items + count);
  }
  // Freed whenever Xlib returned a buffer, even if the type or format did not match.
  if (data != nullptr) XFree(data);
  return values;
}

std::string typeName(Display* display, Window window) {
  // Only the first listed type is used.
  const auto types = longs(display, window, "_NET_WM_WINDOW_TYPE", XA_ATOM, 32);
  if (types.empty()) return "normal";
  char* name = XGetAtomName(display, types.front());
  if (name == nullptr) return "normal";
  std::string text = name;
  XFree(name);
  const std::string prefix = "_NET_WM_WINDOW_TYPE_";
  // rfind at position 0 tests for the prefix: "_NET_WM_WINDOW_TYPE_DIALOG" becomes "DIALOG", then
  // "dialog" below.
  if (text.rfind(prefix, 0) == 0) text = text.substr(prefix.size());
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

}  // namespace

EwmhDesktopWindows::EwmhDesktopWindows(std::string display, std::function<Point()> primaryOrigin)
    : display_(std::move(display)), primaryOrigin_(std::move(primaryOrigin)) {}

EwmhDesktopWindows::~EwmhDesktopWindows() {
  if (connection_ != nullptr) XCloseDisplay(connection_);
}

Display* EwmhDesktopWindows::connection() {
  // A failed open is not retried: connection_ stays null and the callers answer none and empty.
  if (!connectionTried_) {
    connectionTried_ = true;
    installX11ErrorLogging();
    connection_ = XOpenDisplay(display_.empty() ? nullptr : display_.c_str());
  }
  return connection_;
}

std::optional<DesktopWindow> EwmhDesktopWindows::describe(unsigned long window) {
  Display* display = connection();
  XWindowAttributes attributes;
  // A window that is gone fails here; the logging error handler notes it.
  if (XGetWindowAttributes(display, window, &attributes) == 0) return std::nullopt;
  int rootX = 0;
  int rootY = 0;
  Window child = None;
  // Gives the client area's origin on the root window, so the frame still excludes the
  // decorations.
  if (!XTranslateCoordinates(display, window, attributes.root, 0, 0, &rootX, &rootY, &child)) return std::nullopt;
  DesktopWindow result;
  result.id = window;
  result.mapped = attributes.map_state == IsViewable;
  double left = 0, right = 0, top = 0, bottom = 0;
  // The extents come as left, right, top, bottom; when they are missing or short, all stay 0 and
  // the frame equals the client rectangle.
  if (const auto extents = longs(display, window, "_NET_FRAME_EXTENTS", XA_CARDINAL, 4); extents.size() == 4) {
    left = static_cast<double>(extents[0]);
    right = static_cast<double>(extents[1]);
    top = static_cast<double>(extents[2]);
    bottom = static_cast<double>(extents[3]);
  }
  const Point origin = primaryOrigin_ ? primaryOrigin_() : Point{};
  // Example: rootX 100, rootY 50, extents 2, 2, 30, 2, origin (0, 0) and a client of 800×600 give
  // the frame (98, 20, 804, 632).
  result.frame = {rootX - left - origin.x, rootY - top - origin.y, attributes.width + left + right,
                  attributes.height + top + bottom};
  if (const auto pid = longs(display, window, "_NET_WM_PID", XA_CARDINAL, 1); !pid.empty()) {
    // Masked to the 32 bits the property holds, because the long may be wider.
    result.pid = static_cast<std::int64_t>(pid.front() & 0xFFFFFFFFul);
  }
  result.type = typeName(display, window);
  if (const auto desktop = longs(display, window, "_NET_WM_DESKTOP", XA_CARDINAL, 1); !desktop.empty()) {
    result.desktop = static_cast<std::uint32_t>(desktop.front() & 0xFFFFFFFFul);
  }
  return result;
}

std::optional<DesktopWindow> EwmhDesktopWindows::activeWindow() {
  Display* display = connection();
  if (display == nullptr) return std::nullopt;
  const auto active = longs(display, DefaultRootWindow(display), "_NET_ACTIVE_WINDOW", XA_WINDOW, 1);
  if (active.empty() || active.front() == None) return std::nullopt;
  auto window = describe(active.front());
  // Runs after describe so that any error it caused is handled now, not during a later call.
  XSync(display, False);
  return window;
}

std::vector<DesktopWindow> EwmhDesktopWindows::windowsFrontToBack() {
  std::vector<DesktopWindow> result;
  Display* display = connection();
  if (display == nullptr) return result;
  const auto stacking = longs(display, DefaultRootWindow(display), "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
  // The property lists windows bottom to top, so it is walked in reverse; windows describe cannot
  // read are skipped.
  for (auto it = stacking.rbegin(); it != stacking.rend(); ++it) {
    if (auto window = describe(*it)) result.push_back(std::move(*window));
  }
  XSync(display, False);
  return result;
}

}  // namespace platform

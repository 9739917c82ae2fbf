/*
 * Answers the Appearance questions for a Linux desktop from three sources: the desktop portal's
 * colour-scheme over the session bus (falling back to the Qt palette) for darkness,
 * desktopReducesMotion for motion, and the X server's compositor selection and root-window
 * properties for the backdrop. isDark and reduceMotion each keep their last answer with the time
 * it was read and reuse it for one second. The X connection is opened lazily by the first backdrop
 * call, attempted only once, and closed by the destructor.
 */
#include "platform/appearance/DesktopAppearance.h"

#include "platform/appearance/ReduceMotion.h"
#include "platform/keys/X11ErrorLogging.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <optional>
#include <string>

namespace platform {
namespace {

// The portal's answer: 1 prefers dark, 2 prefers light, 0 no preference.
std::optional<bool> portalPrefersDark() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return std::nullopt;
  QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"),
                                                     QStringLiteral("/org/freedesktop/portal/desktop"),
                                                     QStringLiteral("org.freedesktop.portal.Settings"),
                                                     QStringLiteral("Read"));
  call << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
  // A desktop without the portal answers at once with an error; a hung one
  // must not hold up an overlay for long.
  const QDBusMessage reply = bus.call(call, QDBus::Block, 250);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
  QVariant value = reply.arguments().front();
  // The value comes wrapped in one or two variants.
  for (int i = 0; i < 2 && value.canConvert<QDBusVariant>(); ++i) value = value.value<QDBusVariant>().variant();
  bool ok = false;
  const uint scheme = value.toUInt(&ok);
  if (!ok) return std::nullopt;
  if (scheme == 1) return true;
  // Any other scheme value, including 0, leaves the choice to the palette.
  if (scheme == 2) return false;
  return std::nullopt;
}

// XListProperties returns the names of every property set on the root window; with none it gives a
// count of 0 and possibly a null list, which yields false.
bool hasRootProperty(Display* display, Atom property) {
  int count = 0;
  Atom* properties = XListProperties(display, DefaultRootWindow(display), &count);
  bool found = false;
  for (int i = 0; i < count && !found; ++i) found = properties[i] == property;
  if (properties != nullptr) XFree(properties);
  return found;
}

bool isSupported(Display* display, Atom property) {
  // Looked up with only-if-exists: if no client ever interned _NET_SUPPORTED, no window manager
  // can have set it, so the atom is not created just to be asked.
  const Atom supported = XInternAtom(display, "_NET_SUPPORTED", True);
  if (supported == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  bool found = false;
  // Asks for up to 4096 32-bit items; Xlib hands format-32 data to the client as an array of long,
  // hence the cast to unsigned long below.
  if (XGetWindowProperty(display, DefaultRootWindow(display), supported, 0, 4096, False, XA_ATOM, &type, &format,
                         &count, &remaining, &data) == Success &&
      type == XA_ATOM && format == 32 && data != nullptr) {
    const auto* atoms = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == property;
  }
  if (data != nullptr) XFree(data);
  return found;
}

}  // namespace

DesktopAppearance::DesktopAppearance(std::string display) : display_(std::move(display)) {}

DesktopAppearance::~DesktopAppearance() {
  if (connection_ != nullptr) XCloseDisplay(connection_);
}

Display* DesktopAppearance::connection() {
  // A failed open is remembered too, so a desktop without X is not reconnected on every backdrop
  // call.
  if (!connectionTried_) {
    connectionTried_ = true;
    installX11ErrorLogging();
    connection_ = XOpenDisplay(display_.empty() ? nullptr : display_.c_str());
  }
  return connection_;
}

bool DesktopAppearance::isDark() {
  // Label colours are resolved at every paint: the desktop is asked at most
  // once a second, which still follows a change of scheme at once to the eye.
  const auto now = std::chrono::steady_clock::now();
  // An empty dark_ (the first call) always reads; afterwards a call within one second of the last
  // read returns the kept answer.
  if (dark_ && now - darkReadAt_ < std::chrono::seconds(1)) return *dark_;
  const auto preferred = portalPrefersDark();
  // Fallback: a window colour with lightness 40 counts as dark, one with 230 as light.
  dark_ = preferred ? *preferred : QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
  darkReadAt_ = now;
  return *dark_;
}

Color DesktopAppearance::labelColor() { return platform::labelColor(isDark()); }

bool DesktopAppearance::reduceMotion() {
  const auto now = std::chrono::steady_clock::now();
  if (reduceMotion_ && now - reduceMotionReadAt_ < std::chrono::seconds(1)) return *reduceMotion_;
  reduceMotion_ = desktopReducesMotion();
  reduceMotionReadAt_ = now;
  return *reduceMotion_;
}

Backdrop DesktopAppearance::backdrop() {
  Display* display = connection();
  if (display == nullptr) return Backdrop::translucent;
  const std::string selection = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
  // Created if absent (False), since the selection's owner must be asked even before any
  // compositor has interned the name; on screen 0 the name is _NET_WM_CM_S0.
  const Atom manager = XInternAtom(display, selection.c_str(), False);
  if (XGetSelectionOwner(display, manager) == None) return Backdrop::opaque;
  // Only-if-exists: an atom nobody interned cannot be announced, so None skips both lookups.
  const Atom blur = XInternAtom(display, "_KDE_NET_WM_BLUR_BEHIND_REGION", True);
  if (blur != None && (hasRootProperty(display, blur) || isSupported(display, blur))) return Backdrop::blur;
  return Backdrop::translucent;
}

}  // namespace platform

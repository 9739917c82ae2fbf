/*
 * Feeds the three desktop events into the shared handler lists. A private QObject holds three
 * callbacks, fed by QGuiApplication screen signals, by logind's PrepareForSleep on the system
 * D-Bus, and by root-window property changes read through its own Xlib connection. Its connections
 * end when it is destroyed, which happens together with its owner.
 */
#include "platform/desktop/QtDesktopEvents.h"

#include "platform/keys/X11ErrorLogging.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QObject>
#include <QScreen>
#include <QSocketNotifier>
#include <X11/Xlib.h>
// Xlib names a macro "Bool", which the generated meta-object code uses as a name.
#undef Bool

#include <functional>

namespace platform {

class QtDesktopEvents::Sources final : public QObject {
  Q_OBJECT
public:
  Sources(std::string display, std::function<void()> desktopSwitch, std::function<void()> wake,
          std::function<void()> screens)
      : desktopSwitch_(std::move(desktopSwitch)), wake_(std::move(wake)), screens_(std::move(screens)) {
    watchScreens();
    QDBusConnection::systemBus().connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                                         QStringLiteral("org.freedesktop.login1.Manager"),
                                         QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool)));
    watchDesktops(display);
  }

  ~Sources() override {
    // The notifier goes first, so it never watches a closed descriptor.
    notifier_.reset();
    if (x_ != nullptr) XCloseDisplay(x_);
  }

private slots:
  void prepareForSleep(bool sleeping) {
    // logind sends true before sleeping and false after resuming, and only the false case counts
    // as a wake.
    if (!sleeping) wake_();
  }

private:
  void watchScreens() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // Without a QGuiApplication, screen changes are not reported.
    if (app == nullptr) return;
    auto watch = [this](QScreen* screen) {
      connect(screen, &QScreen::geometryChanged, this, [this] { screens_(); });
      connect(screen, &QScreen::availableGeometryChanged, this, [this] { screens_(); });
    };
    for (QScreen* screen : QGuiApplication::screens()) watch(screen);
    // A new screen has its own signals watched before the change is reported.
    connect(app, &QGuiApplication::screenAdded, this, [this, watch](QScreen* screen) {
      watch(screen);
      screens_();
    });
    connect(app, &QGuiApplication::screenRemoved, this, [this] { screens_(); });
    connect(app, &QGuiApplication::primaryScreenChanged, this, [this] { screens_(); });
  }

  void watchDesktops(const std::string& display) {
    installX11ErrorLogging();
    // An empty name opens the default display. If no display opens, desktop switches go
    // unreported.
    x_ = XOpenDisplay(display.empty() ? nullptr : display.c_str());
    if (x_ == nullptr) return;
    currentDesktop_ = XInternAtom(x_, "_NET_CURRENT_DESKTOP", False);
    // The window manager updates _NET_CURRENT_DESKTOP on the root window. The flush sends this
    // selection to the server before the loop waits.
    XSelectInput(x_, DefaultRootWindow(x_), PropertyChangeMask);
    XFlush(x_);
    notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(x_), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { readEvents(); });
  }

  void readEvents() {
    bool switched = false;
    // Drains everything Xlib has queued, because the notifier fires only on new socket data. A
    // burst of switches is reported once.
    while (XPending(x_) > 0) {
      XEvent event;
      XNextEvent(x_, &event);
      if (event.type == PropertyNotify && event.xproperty.atom == currentDesktop_) switched = true;
    }
    if (switched) desktopSwitch_();
  }

  std::function<void()> desktopSwitch_;
  std::function<void()> wake_;
  std::function<void()> screens_;
  Display* x_ = nullptr;
  Atom currentDesktop_ = 0;
  std::unique_ptr<QSocketNotifier> notifier_;
};

// Base classes are built before members, so the handler lists exist before any source can call
// into them.
QtDesktopEvents::QtDesktopEvents(std::string display)
    : sources_(std::make_unique<Sources>(
          std::move(display), [this] { sendDesktopSwitch(); }, [this] { sendWake(); }, [this] { sendScreensChange(); })) {}

QtDesktopEvents::~QtDesktopEvents() = default;

}  // namespace platform

#include "QtDesktopEvents.moc"

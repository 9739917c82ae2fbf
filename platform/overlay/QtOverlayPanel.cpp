/*
 * Implements the overlay panel with a private QWidget, Surface, which holds the current display
 * list and paints it through paint() on each paint event. The public calls set geometry, opacity
 * and the drawing on that widget and schedule repaints. On the xcb platform they also write
 * window-manager properties through a second X connection, which connection() opens at first need
 * and which is kept until destruction. orderFront writes the state hints while the window is still
 * unmapped, then shows and raises it, then writes the blur region. The region is written again on
 * every resize, because its rectangles follow the window's size.
 */
#include "platform/overlay/QtOverlayPanel.h"

#include "platform/graphics/QPainterRenderer.h"
#include "platform/keys/X11ErrorLogging.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QResizeEvent>
#include <QScreen>
#include <QWidget>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

// The actual window: it keeps the drawing, paints it with paint(), and calls back into its owner
// on resize.
class QtOverlayPanel::Surface final : public QWidget {
public:
  Surface(QtOverlayPanel& owner, std::function<Color()> labelColor)
      : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                             Qt::WindowTransparentForInput),
        owner_(owner),
        labelColor_(std::move(labelColor)) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
  }

  // What paintEvent draws; display() and displayChanging() replace it.
  DisplayList drawing;
  // The hosted widget, kept so it can be resized with the surface; null until setContentWidget.
  QWidget* content = nullptr;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // Without a label colour function, label-coloured paint falls back to Color::black(0.85).
    paint(painter, rect(), drawing, labelColor_ ? labelColor_() : Color::black(0.85));
  }

  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    // Keeps hosted content covering the whole surface, then rewrites the blur region for the new
    // size.
    if (content != nullptr) content->setGeometry(rect());
    owner_.applyBlurHint();
  }

private:
  QtOverlayPanel& owner_;
  std::function<Color()> labelColor_;
};

QtOverlayPanel::QtOverlayPanel(std::function<Color()> labelColor, std::string display)
    : surface_(std::make_unique<Surface>(*this, std::move(labelColor))), display_(std::move(display)) {}

QtOverlayPanel::~QtOverlayPanel() {
  // The surface, whose resize handler writes through the connection, is destroyed before the
  // connection is closed.
  surface_.reset();
  if (connection_ != nullptr) XCloseDisplay(connection_);
}

QWidget* QtOverlayPanel::window() const { return surface_.get(); }

void QtOverlayPanel::paint(QPainter& painter, const QRect& whole, const DisplayList& drawing, const Color& label) {
  // Source mode replaces instead of blending, so this fill makes the repainted area fully
  // transparent before the drawing is blended on top.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.fillRect(whole, Qt::transparent);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  QPainterRenderer(label).render(drawing, painter);
}

void QtOverlayPanel::setAccessibleName(const std::string& name) {
  surface_->setAccessibleName(QString::fromStdString(name));
}

void QtOverlayPanel::setContentWidget(QWidget* content) {
  content->setParent(surface_.get());
  // Like the surface, the content lets clicks through to the windows beneath.
  content->setAttribute(Qt::WA_TransparentForMouseEvents);
  content->setGeometry(surface_->rect());
  content->show();
  surface_->content = content;
}

unsigned long QtOverlayPanel::nativeWindow() const {
  // Off the xcb platform there is no X window id, so 0 is returned and every X hint is skipped.
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return 0;
  return static_cast<unsigned long>(surface_->winId());
}

_XDisplay* QtOverlayPanel::connection() {
  // The open is tried only once. After a failure, connection_ stays null and every later hint does
  // nothing.
  if (!connectionTried_) {
    connectionTried_ = true;
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
      installX11ErrorLogging();
      // An empty name passes null, so Xlib uses the DISPLAY variable.
      connection_ = XOpenDisplay(display_.empty() ? nullptr : display_.c_str());
    }
  }
  return connection_;
}

void QtOverlayPanel::setFrame(const Rect& requested) {
  // frame() returns this clamped frame, not the rounded widget geometry.
  frame_ = clampedPanelFrame(requested);
  // Global y-up points to Qt's top-left global coordinates.
  QRect primary;
  if (QScreen* screen = QGuiApplication::primaryScreen()) primary = screen->geometry();
  // Example: with the primary screen at 0,0 and 1920×1080, a frame at y=100 that is 200 high gives
  // top = 1080 − 300 = 780. With no primary screen, the empty rectangle at the origin gives
  // −(y+height).
  const double top = primary.y() + primary.height() - (frame_.y + frame_.height);
  const double left = primary.x() + frame_.x;
  // Rounded to whole pixels, with width and height kept at 1 or more.
  surface_->setGeometry(static_cast<int>(std::lround(left)), static_cast<int>(std::lround(top)),
                        std::max(1, static_cast<int>(std::lround(frame_.width))),
                        std::max(1, static_cast<int>(std::lround(frame_.height))));
}

Rect QtOverlayPanel::frame() const { return frame_; }

void QtOverlayPanel::setAlpha(double alpha) {
  // NaN becomes 0 (fully transparent) because std::clamp would return NaN unchanged.
  surface_->setWindowOpacity(std::isnan(alpha) ? 0 : std::clamp(alpha, 0.0, 1.0));
}

double QtOverlayPanel::alpha() const { return surface_->windowOpacity(); }

void QtOverlayPanel::orderFront() {
  // The hints are written first, while the window is unmapped; the blur region is written last,
  // for the window as shown.
  applyWindowHints();
  surface_->show();
  surface_->raise();
  applyBlurHint();
}

void QtOverlayPanel::orderOut() { surface_->hide(); }

bool QtOverlayPanel::isVisible() const { return surface_->isVisible(); }

void QtOverlayPanel::display(DisplayList drawing) {
  // update() schedules one full repaint; calls made before it runs are merged.
  surface_->drawing = std::move(drawing);
  surface_->update();
}

void QtOverlayPanel::displayChanging(DisplayList drawing, const Rect& changed) {
  surface_->drawing = std::move(drawing);
  // An empty change stores the drawing but requests no repaint, so it shows only at the next paint
  // that has another cause.
  if (changed.isEmpty()) return;
  // The change is widened outward to whole pixels. For example, x 10.5 with width 5 gives left 10
  // and ceil(15.5) − 10 = 6.
  const int left = static_cast<int>(std::floor(changed.minX())), top = static_cast<int>(std::floor(changed.minY()));
  surface_->update(QRect(left, top, static_cast<int>(std::ceil(changed.maxX())) - left,
                         static_cast<int>(std::ceil(changed.maxY())) - top));
}

void QtOverlayPanel::setBackdropBlur(std::optional<double> cornerRadius) {
  // Kept so that resizes and later orderFront calls can rewrite the region.
  blurRadius_ = cornerRadius;
  applyBlurHint();
}

void QtOverlayPanel::applyWindowHints() {
  const unsigned long window = nativeWindow();
  Display* x = window != 0 ? connection() : nullptr;
  if (x == nullptr) return;
  // The window is not mapped here (shown windows are hidden before they are
  // shown again), so the properties are written directly; Qt adds its own
  // states to these when it maps the window.
  const Atom stateAtom = XInternAtom(x, "_NET_WM_STATE", False);
  std::vector<Atom> states = {XInternAtom(x, "_NET_WM_STATE_STICKY", False),
                              XInternAtom(x, "_NET_WM_STATE_SKIP_TASKBAR", False),
                              XInternAtom(x, "_NET_WM_STATE_SKIP_PAGER", False),
                              XInternAtom(x, "_NET_WM_STATE_ABOVE", False)};
  // Xlib takes format-32 property data as an array of long, so the atoms are widened into one.
  std::vector<long> values(states.begin(), states.end());
  XChangeProperty(x, window, stateAtom, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(values.data()),
                  static_cast<int>(values.size()));
  long everyDesktop = 0xFFFFFFFFl;
  XChangeProperty(x, window, XInternAtom(x, "_NET_WM_DESKTOP", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&everyDesktop), 1);
  // Qt maps the window over its own connection: ours must be done first.
  XSync(x, False);
}

void QtOverlayPanel::applyBlurHint() {
  const unsigned long window = nativeWindow();
  Display* x = window != 0 ? connection() : nullptr;
  if (x == nullptr) return;
  const Atom property = XInternAtom(x, "_KDE_NET_WM_BLUR_BEHIND_REGION", False);
  // With no radius, the property is removed, which withdraws the blur request.
  if (!blurRadius_) {
    XDeleteProperty(x, window, property);
    XSync(x, False);
    return;
  }
  // The region is a list of rectangles (x, y, width, height) in the window.
  QPainterPath shape;
  const QRectF bounds(0, 0, surface_->width(), surface_->height());
  const double limit = std::min(bounds.width(), bounds.height()) / 2;
  // Example: a 300×40 panel asked for radius 30 gets the limit of 20; a negative radius becomes 0,
  // giving square corners.
  const double radius = std::clamp(*blurRadius_, 0.0, limit);
  shape.addRoundedRect(bounds, radius, radius);
  // The rounded outline is flattened to a polygon, and QRegion splits it into non-overlapping
  // rectangles.
  const QRegion region(shape.toFillPolygon().toPolygon());
  std::vector<long> rects;
  for (const QRect& r : region) {
    // Each rectangle adds four longs, so the property holds four values per rectangle.
    rects.insert(rects.end(), {r.x(), r.y(), r.width(), r.height()});
  }
  XChangeProperty(x, window, property, XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char*>(rects.data()),
                  static_cast<int>(rects.size()));
  // Waits until the server has processed the change, so the compositor sees it now.
  XSync(x, False);
}

}  // namespace platform

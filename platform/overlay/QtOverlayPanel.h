#pragma once
// The overlay panel as a Qt tool window: frameless, WindowDoesNotAcceptFocus,
// WindowTransparentForInput (clicks reach the windows beneath), stays on top,
// shown without activating, translucent. On X11 its window also carries
// _NET_WM_STATE_STICKY, _NET_WM_STATE_SKIP_TASKBAR, _NET_WM_STATE_SKIP_PAGER
// and _NET_WM_STATE_ABOVE with _NET_WM_DESKTOP 0xFFFFFFFF (every desktop),
// set again before every showing, since a window manager drops them when the
// window is hidden; the blur request is the _KDE_NET_WM_BLUR_BEHIND_REGION
// property. Needs a Qt GUI application. Main thread only.

#include "platform/graphics/Color.h"
#include "platform/overlay/OverlayPanel.h"

#include <functional>
#include <memory>
#include <string>

class QPainter;
class QRect;
class QWidget;
struct _XDisplay;

namespace platform {

class QtOverlayPanel final : public OverlayPanel {
public:
  // `labelColor` resolves label-coloured paint at each paint. `display`
  // names the X display for the window hints (empty: DISPLAY).
  explicit QtOverlayPanel(std::function<Color()> labelColor = {}, std::string display = {});
  ~QtOverlayPanel() override;
  QtOverlayPanel(const QtOverlayPanel&) = delete;
  QtOverlayPanel& operator=(const QtOverlayPanel&) = delete;

  void setFrame(const Rect& frame) override;
  Rect frame() const override;
  void setAlpha(double alpha) override;
  double alpha() const override;
  void orderFront() override;
  void orderOut() override;
  bool isVisible() const override;
  void display(DisplayList drawing) override;
  void displayChanging(DisplayList drawing, const Rect& changed) override;
  void setBackdropBlur(std::optional<double> cornerRadius) override;
  void setAccessibleName(const std::string& name) override;

  // The Qt window, for hosting widgets of the kit. Owned by the panel.
  QWidget* window() const;
  // Puts `content` (ownership passes to the panel) over the whole panel,
  // above the display list; nothing removes it.
  void setContentWidget(QWidget* content);
  // The X window's id, 0 off X11.
  unsigned long nativeWindow() const;

  // One paint of a panel's window `whole`: cleared, then `drawing` laid on,
  // label-coloured paint in `label`. The window system limits the painter to
  // the part being repainted (its system clip), so only that part changes.
  static void paint(QPainter& painter, const QRect& whole, const DisplayList& drawing, const Color& label);

private:
  class Surface;
  _XDisplay* connection();
  void applyWindowHints();
  void applyBlurHint();

  std::unique_ptr<Surface> surface_;
  Rect frame_;
  std::optional<double> blurRadius_;
  std::string display_;
  _XDisplay* connection_ = nullptr;
  bool connectionTried_ = false;
};

}  // namespace platform

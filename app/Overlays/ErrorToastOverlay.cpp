/*
 * Runs the failure notice through one shared State that the controller owns and that every delayed
 * step reaches only through a weak pointer, so a timer firing after the controller is gone does
 * nothing. show picks a screen, builds the view and panel, starts the fade-in and arms the dismiss
 * timer. hide starts the fade-out and a hide timer that drops the panel only when no newer notice
 * has replaced it. redraw sets the alpha from the fade clock, repaints glass and content, and
 * keeps a 60 Hz frame timer running only while a fade is in progress.
 */
#include "app/Overlays/ErrorToastOverlay.h"

#include "TolvaneKit/Dizuruvi/Animation.h"
#include "TolvaneKit/Screens/ScreenLookup.h"
#include "app/Overlays/ErrorToastStyle.h"
#include "app/Overlays/ErrorToastView.h"
#include "app/Overlays/OverlayGlass.h"
#include "app/Overlays/OverlayPlacement.h"
#include "app/Overlays/TranscriptText.h"
#include "platform/appearance/Appearance.h"
#include "platform/core/MainLoop.h"
#include "platform/overlay/OverlayPanel.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

namespace tolvane {

using platform::MainLoop;
namespace Toast = ErrorToastStyle;

struct ErrorToastOverlay::State : std::enable_shared_from_this<State> {
  State(AppSettings& settings, OverlayServices services) : settings(settings), s(std::move(services)) {}
  // The timers are cancelled here as well as guarded by the weak pointer, so the loop keeps no
  // pending steps for a destroyed state.
  ~State() {
    for (auto* timer : {&dismissTimer, &hideTimer, &frameTimer}) cancel(*timer);
  }

  AppSettings& settings;
  OverlayServices s;
  std::unique_ptr<platform::OverlayPanel> panel;
  std::unique_ptr<ErrorToastView> view;
  // Raised once per panel made by show; a hide timer compares it with the value it captured to
  // tell its own panel from a newer one.
  std::uint64_t panelGeneration = 0;
  // Read once at show and reused by every redraw of that panel.
  platform::Backdrop backdrop = platform::Backdrop::opaque;
  // Loop-clock seconds at which each fade began; fadeAlpha checks the fade-out first, so it wins
  // when both are set.
  std::optional<double> fadeInStartedAt, fadeOutStartedAt;
  std::optional<MainLoop::TimerId> dismissTimer, hideTimer, frameTimer;

  // The preference as read at the last show or hide; fade frames redraw with
  // it instead of asking the desktop 60 times a second.
  bool motionReduced = false;

  bool reduceMotion() {
    motionReduced = s.appearance.reduceMotion();
    return motionReduced;
  }

  // Seconds since the loop clock's epoch as a double, so a fade's progress is the difference of
  // two readings.
  double now() const { return std::chrono::duration<double>(s.loop.now().time_since_epoch()).count(); }
  bool visible() const { return panel && panel->isVisible(); }

  void cancel(std::optional<MainLoop::TimerId>& timer) {
    if (timer) s.loop.cancel(*timer);
    timer.reset();
  }

  // The closure holds the state weakly, so a step whose state has been destroyed is skipped
  // instead of touching freed memory.
  MainLoop::TimerId after(double delay, std::function<void(State&)> step) {
    std::weak_ptr<State> weak = weak_from_this();
    return s.loop.scheduleOnce(std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(delay)),
                               [weak, step = std::move(step)] {
                                 if (auto self = weak.lock()) step(*self);
                               });
  }

  // Screens are tried in order: the focused window's, then the cursor's, then the primary; with
  // none, the current notice stays on screen untouched.
  void show(const std::string& raw) {
    const std::string message = TranscriptText::trimmed(raw);
    if (message.empty()) return;
    auto screen = kit::ScreenLookup::withFocusedWindow(s.screens, s.windows, s.permissions);
    if (!screen) screen = kit::ScreenLookup::withCursor(s.screens);
    if (!screen) screen = kit::ScreenLookup::primary(s.screens);
    if (!screen) return;
    const platform::Rect vf = screen->visibleFrame;
    // Cancels the old notice's dismiss and hide timers so neither can act on the panel built
    // below.
    discardPanel();

    const double fontSize = Toast::fontSize(pointSize(settings.transcriptTextSize.get()));
    // No floor but the window system's: a notice is never narrower than one point.
    const double width = std::max(1.0, std::min(vf.width - 2 * Toast::screenMargin, Toast::maxWidth));
    auto content = std::make_unique<ErrorToastView>(message, fontSize, s.text);
    const double height = content->fittingHeight(width);

    // If no panel can be made, nothing is shown, and the previous notice has already been
    // discarded.
    auto made = s.makePanel();
    if (!made) return;
    const auto origin = overlayOrigin(vf, screen->safeAreaTop, {width, height}, settings.hudPlacement.get(),
                                      settings.hudCorner.get(), Toast::screenMargin);
    // Only the origin and width are rounded here, because fittingHeight already returns whole
    // points.
    made->setFrame({std::round(origin.x), std::round(origin.y), std::round(width), height});
    made->setAccessibleName(content->accessibleName());
    panel = std::move(made);
    view = std::move(content);
    ++panelGeneration;

    backdrop = s.appearance.backdrop();
    panel->setBackdropBlur(backdrop == platform::Backdrop::blur ? std::optional(Toast::cornerRadius) : std::nullopt);
    // Mapped already transparent when it fades in, so it never flashes.
    if (!reduceMotion()) fadeInStartedAt = now();
    // reduceMotion also refreshes motionReduced, which redraw reads; with motion allowed the panel
    // starts fully transparent.
    panel->setAlpha(fadeInStartedAt ? 0 : 1);
    redraw();
    panel->orderFront();
    // The timer clears its own id before hide runs, so hide does not try to cancel a timer that
    // has already fired.
    dismissTimer = after(Toast::duration(message), [](State& self) {
      self.dismissTimer.reset();
      self.hide();
    });
  }

  // A panel that is not visible is discarded at once; a visible one fades out first.
  void hide() {
    cancel(dismissTimer);
    if (!visible()) {
      discardPanel();
      return;
    }
    cancel(hideTimer);
    fadeInStartedAt.reset();
    // With reduced motion the delay is zero, so the panel drops on the loop's next turn without a
    // fade.
    double delay = 0;
    if (!reduceMotion()) {
      fadeOutStartedAt = now();
      delay = fadeOutSeconds;
    }
    // show already cancels this timer through discardPanel; the generation check is a second guard
    // so this step never drops a newer panel.
    const std::uint64_t fading = panelGeneration;
    hideTimer = after(delay, [fading](State& self) {
      self.hideTimer.reset();
      if (!self.panel || self.panelGeneration != fading) return;
      self.dropPanel();
    });
    redraw();
  }

  // Leaves the dismiss and hide timers to the caller; discardPanel is the variant that also
  // cancels them.
  void dropPanel() {
    if (panel) panel->orderOut();
    panel.reset();
    view.reset();
    fadeInStartedAt.reset();
    fadeOutStartedAt.reset();
    cancel(frameTimer);
  }

  void discardPanel() {
    cancel(dismissTimer);
    cancel(hideTimer);
    dropPanel();
  }

  // For example, 0.11 s into the 0.22 s fade-in gives progress 0.5; once progress reaches 1, the
  // fade-in start is cleared and redraw stops the frame timer.
  double fadeAlpha(double t) {
    if (fadeOutStartedAt) {
      return 1 - kit::eased(kit::Animation::Curve::easeIn, (t - *fadeOutStartedAt) / fadeOutSeconds);
    }
    if (fadeInStartedAt) {
      const double progress = (t - *fadeInStartedAt) / fadeInSeconds;
      if (progress >= 1) fadeInStartedAt.reset();
      return kit::eased(kit::Animation::Curve::easeOut, progress);
    }
    return 1;
  }

  void redraw() {
    if (!panel || !view) return;
    // Uses the preference cached at the last show or hide rather than asking the desktop again on
    // every frame.
    const bool still = motionReduced;
    panel->setAlpha(still ? 1 : fadeAlpha(now()));
    const platform::Rect frame = panel->frame();
    const platform::Size size{frame.width, frame.height};
    // The glass is drawn first and the content on top; the dark setting is read on every redraw.
    platform::DisplayList drawing = OverlayGlass::backdrop(size, Toast::cornerRadius, backdrop, s.appearance.isDark());
    drawing.append(view->draw(size, s.appearance.isDark()));
    panel->display(std::move(drawing));
    // Frames only while a fade runs.
    const bool fading = !still && (fadeInStartedAt || fadeOutStartedAt);
    // The repeating timer is started only once per fade, and is cancelled when neither fade is
    // running or when dropPanel runs.
    if (fading && !frameTimer) {
      std::weak_ptr<State> weak = weak_from_this();
      frameTimer = s.loop.scheduleRepeating(
          std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(frameInterval)), [weak] {
            if (auto self = weak.lock()) self->redraw();
          });
    } else if (!fading) {
      cancel(frameTimer);
    }
  }
};

ErrorToastOverlay::ErrorToastOverlay(AppSettings& settings, OverlayServices services)
    : state_(std::make_shared<State>(settings, std::move(services))) {}

ErrorToastOverlay::~ErrorToastOverlay() = default;

void ErrorToastOverlay::show(const std::string& message) { state_->show(message); }

// Does nothing when there is no notice; otherwise hide takes the visible or hidden path.
void ErrorToastOverlay::dismiss() {
  if (state_->panel) state_->hide();
}

platform::OverlayPanel* ErrorToastOverlay::panel() const { return state_->panel.get(); }

const ErrorToastView* ErrorToastOverlay::view() const { return state_->view.get(); }

}  // namespace tolvane

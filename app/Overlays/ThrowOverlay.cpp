/*
 * Keeps every piece of the throw in one shared `State`: the model the view draws, the phase
 * record, the stage panel and three main-loop timers. The public methods only forward to it.
 * `launch` resolves a target, fills the model in stage points and presents the panel, and a
 * repeating timer redraws it. `armImpact` bends the rest of the flight to land when the text goes
 * in. `impact` or `recall` schedule `teardown`, which hides the panel and returns the phase to
 * idle. Timer and screen-change callbacks capture a weak pointer, so once `State` is gone they do
 * nothing.
 */
#include "app/Overlays/ThrowOverlay.h"

#include "app/Overlays/OverlayPlacement.h"
#include "app/Overlays/ThrowOverlayView.h"
#include "app/Overlays/ThrowTarget.h"
#include "platform/appearance/Appearance.h"
#include "platform/core/MainLoop.h"
#include "platform/desktop/DesktopEvents.h"
#include "platform/overlay/OverlayPanel.h"

#include <chrono>
#include <optional>

namespace tolvane {

using platform::MainLoop;

struct ThrowOverlay::State : std::enable_shared_from_this<State> {
  State(AppSettings& settings, OverlayServices services) : settings(settings), s(std::move(services)) {}
  // Pending timers are cancelled so that they stop firing at all, not just find the weak pointer
  // expired.
  ~State() {
    for (auto* timer : {&hoverCapTimer, &dismissTimer, &frameTimer}) cancel(*timer);
  }

  AppSettings& settings;
  OverlayServices s;
  ThrowModel model;
  ThrowFlight::Flight flight;
  std::unique_ptr<platform::OverlayPanel> panel;
  // Separate from `model.launchedAt`: `teardown` clears this one, telling `armImpact` no throw is
  // on, while the model keeps its last values for the view.
  std::optional<double> launchedAt;
  std::optional<platform::ScreenInfo> stage;
  // What the last frame on the current panel covered.
  std::optional<platform::Rect> lastDrawn;
  std::optional<MainLoop::TimerId> hoverCapTimer, dismissTimer, frameTimer;
  platform::Subscription screensChange;

  // This is the main loop's clock in seconds, the same clock every time in the model is measured
  // on.
  double now() const { return std::chrono::duration<double>(s.loop.now().time_since_epoch()).count(); }

  void cancel(std::optional<MainLoop::TimerId>& timer) {
    if (timer) s.loop.cancel(*timer);
    timer.reset();
  }

  // Runs a member function once after `delay` seconds. The weak capture means a `State` destroyed
  // before then is never touched.
  MainLoop::TimerId after(double delay, void (State::*step)()) {
    std::weak_ptr<State> weak = weak_from_this();
    return s.loop.scheduleOnce(std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(delay)),
                               [weak, step] {
                                 if (auto self = weak.lock()) ((*self).*step)();
                               });
  }

  void watchScreens() {
    std::weak_ptr<State> weak = weak_from_this();
    screensChange = s.events.onScreensChange([weak] {
      // The stage frame and target were worked out for the old screen layout, so a flight is
      // pulled back. `recall` acts only while flying.
      if (auto self = weak.lock()) self->recall();
    });
  }

  // The centre of the HUD-sized box at the HUD's place on the stage screen.
  platform::Point originOn(const platform::ScreenInfo& screen) const {
    const platform::Point corner = overlayOrigin(screen.visibleFrame, screen.safeAreaTop, originBox,
                                                 settings.hudPlacement.get(), settings.hudCorner.get(), originMargin);
    // `overlayOrigin` gives the box's bottom-left corner; adding half the size gives its centre.
    // Example: a corner at (100, 14) gives (134, 31).
    return {corner.x + originBox.width / 2, corner.y + originBox.height / 2};
  }

  bool launch() {
    if (!settings.throwAnimation.get()) return false;
    // Ends any previous throw before the remaining checks, so a launch that then fails leaves
    // nothing on screen. A launch refused by the setting leaves the previous throw alone.
    teardown();
    // Without a compositor the screen-sized stage would be drawn opaque.
    if (s.appearance.backdrop() == platform::Backdrop::opaque) return false;
    auto target = ThrowTarget::resolve(s.screens, s.windows, s.permissions);
    if (!target) return false;
    const bool reduceMotion = s.appearance.reduceMotion();

    const platform::Rect F = target->screen.frame;
    const platform::Point landing = ThrowFlight::impactPoint(target->rect);
    const platform::Point origin = originOn(target->screen);
    // Target geometry is global. Subtracting the stage screen's frame origin gives the stage
    // points the view expects.
    model.impactPoint = {landing.x - F.x, landing.y - F.y};
    model.origin = {origin.x - F.x, origin.y - F.y};
    model.projectile =
        ThrowProjectile::forIndicator(settings.indicatorKind.get(), settings.activeCustomIndicatorID.get().has_value());
    model.reduceMotion = reduceMotion;
    model.retarget.reset();
    model.impactedAt.reset();
    model.recalledAt.reset();
    model.launchedAt = now();
    launchedAt = model.launchedAt;
    stage = target->screen;
    flight.launch();
    // With reduce motion there is no panel and no hover cap. Nothing shows until `impact` presents
    // the stage for its ring.
    if (reduceMotion) return true;

    present(*stage);
    // If no impact comes within 0.18 + 2.5 = 2.68 s of launch, the throw is recalled.
    hoverCapTimer = after(ThrowFlight::nominalFlight + ThrowFlight::hoverCap, &State::hoverCapReached);
    return true;
  }

  void hoverCapReached() {
    // The timer has already fired and runs only once, so it is just forgotten, not cancelled.
    hoverCapTimer.reset();
    recall();
  }

  void present(const platform::ScreenInfo& screen) {
    auto made = s.makePanel();
    // Without a panel the flight still runs and the hover cap still recalls it; only the drawing
    // is missing.
    if (!made) return;
    made->setFrame(screen.frame);
    made->setAlpha(1);
    panel = std::move(made);
    // A new panel holds nothing yet, so its first frame is displayed whole rather than as a
    // change.
    lastDrawn.reset();
    redraw();
    panel->orderFront();
    // This guard keeps a single repeating redraw timer.
    if (!frameTimer) {
      std::weak_ptr<State> weak = weak_from_this();
      frameTimer = s.loop.scheduleRepeating(
          std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(frameInterval)), [weak] {
            if (auto self = weak.lock()) self->redraw();
          });
    }
  }

  // Only the part that changes is repainted: the stage is a whole screen,
  // the projectile a small patch of it.
  void redraw() {
    if (!panel) return;
    // The panel height lets the view flip the model's y-up stage points onto its y-down canvas.
    platform::DisplayList frame = ThrowOverlayView(model).draw(panel->frame().height, now());
    const platform::Rect drawn = ThrowOverlayView::extent(frame);
    if (lastDrawn) {
      // Repainting the union of the last and current extents also erases the pixels the previous
      // frame left behind.
      panel->displayChanging(std::move(frame), lastDrawn->united(drawn));
    } else {
      panel->display(std::move(frame));
    }
    lastDrawn = drawn;
  }

  double armImpact() {
    if (!flight.isFlying() || model.reduceMotion || !launchedAt) return 0;
    const double since = now() - *launchedAt;
    // Progress is bent from its current value to 1 exactly at since + delay, so the landing meets
    // the insertion. Example: at since = 0.05, p0 ≈ 0.278 and delay = 0.13, so arrival comes at
    // 0.18. When hovering, delay is 0 and the span is 0, so progress stays at 1.
    const double delay = ThrowFlight::insertDelay(since, true);
    const double p0 = ThrowFlight::progress(since, model.retarget);
    model.retarget = ThrowFlight::Retarget{p0, since, since + delay};
    // The caller is now committed to an impact after the delay, so the hover cap must not recall
    // the throw meanwhile.
    cancel(hoverCapTimer);
    return delay;
  }

  void impact() {
    if (!flight.impact()) return;
    model.impactedAt = now();
    // With reduce motion, `launch` showed no stage, but the impact ring needs one.
    if (model.reduceMotion && !panel && stage) present(*stage);
    // The burst lasts 0.4 s. With reduce motion the 0.12 s ring gets 0.14 + 0.12 = 0.26 s before
    // teardown.
    scheduleTeardown(model.reduceMotion ? ThrowFlight::recallFade + 0.12 : ThrowFlight::burst);
  }

  void recall() {
    if (!flight.recall()) return;
    model.recalledAt = now();
    cancel(hoverCapTimer);
    // Teardown waits out the 0.14 s fade the view draws for a recall.
    scheduleTeardown(ThrowFlight::recallFade);
  }

  void scheduleTeardown(double seconds) {
    // A newly scheduled teardown replaces any one still pending.
    cancel(dismissTimer);
    dismissTimer = after(seconds, &State::teardown);
  }

  void teardown() {
    cancel(dismissTimer);
    cancel(hoverCapTimer);
    cancel(frameTimer);
    if (panel) panel->orderOut();
    panel.reset();
    launchedAt.reset();
    stage.reset();
    // The phase returns to idle; the model keeps its values until the next launch overwrites them.
    flight.finish();
  }
};

ThrowOverlay::ThrowOverlay(AppSettings& settings, OverlayServices services)
    : state_(std::make_shared<State>(settings, std::move(services))) {
  // `weak_from_this` needs an existing `shared_ptr` owner, so the subscription is made here, not
  // in `State`'s constructor.
  state_->watchScreens();
}

ThrowOverlay::~ThrowOverlay() {
  // Takes the stage off screen before `State`, which owns the panel, is released with `state_`.
  if (state_->panel) state_->panel->orderOut();
}

bool ThrowOverlay::launch() { return state_->launch(); }
double ThrowOverlay::armImpact() { return state_->armImpact(); }
void ThrowOverlay::impact() { state_->impact(); }
void ThrowOverlay::recall() { state_->recall(); }

platform::OverlayPanel* ThrowOverlay::panel() const { return state_->panel.get(); }
const ThrowModel& ThrowOverlay::model() const { return state_->model; }
ThrowFlight::Flight::Phase ThrowOverlay::phase() const { return state_->flight.phase; }

}  // namespace tolvane

/*
 * Implements the heads-up display controller with all of its state in one shared State object, so
 * main-loop timers and settings or desktop callbacks hold it weakly and do nothing once the
 * controller is destroyed. Dictation states drive showing, hiding and the visual tail. Showing
 * builds a panel on demand, places it on the focused-window, cursor or primary screen, and starts
 * a 60 Hz redraw timer. Hiding starts a fade, which redraw applies as falling alpha, and a timer
 * drops the panel when the fade ends. Settings changes rebuild the panel, and desktop events
 * re-state the glass.
 */
#include "app/Overlays/HUDPanelController.h"

#include "TolvaneKit/Glass/TolvaneGlass.h"
#include "TolvaneKit/Screens/ScreenLookup.h"
#include "app/Overlays/CustomIndicatorStore.h"
#include "app/Overlays/FrameCache.h"
#include "app/Overlays/HUDLayout.h"
#include "app/Overlays/HUDLevelMeter.h"
#include "app/Overlays/HUDView.h"
#include "app/Overlays/IndicatorCatalogue.h"
#include "platform/appearance/Appearance.h"
#include "platform/core/MainLoop.h"
#include "platform/desktop/DesktopEvents.h"
#include "platform/log/SystemLog.h"
#include "platform/overlay/OverlayPanel.h"

#include <algorithm>
#include <chrono>
#include <optional>

namespace tolvane {

using platform::MainLoop;

// Owned only by a shared_ptr, because every delayed or subscribed step reaches it through
// weak_from_this.
struct HUDPanelController::State : std::enable_shared_from_this<State> {
  State(AppSettings& settings, HUDPanelServices services) : settings(settings), s(std::move(services)) {}
  ~State() {
    // The weak captures already make stray callbacks inert, but cancelling removes them from the
    // loop as well.
    for (auto* timer : {&tailTimer, &hideTimer, &recompositeTimer, &frameTimer}) cancel(*timer);
  }

  AppSettings& settings;
  HUDPanelServices s;
  HUDModel model;
  HUDLevelMeter meter;
  std::unique_ptr<platform::OverlayPanel> panel;
  std::unique_ptr<HUDView> view;
  bool hasGlass = false;
  platform::Backdrop backdrop = platform::Backdrop::opaque;
  // tailTimer holds the hide back during a visual tail, hideTimer ends a fade, recompositeTimer is
  // the later glass re-statement, and frameTimer is the repeating redraw.
  std::optional<MainLoop::TimerId> tailTimer, hideTimer, recompositeTimer, frameTimer;
  // Set only when processing mode is first entered, so injecting after transcribing keeps the
  // original start for the tail computation.
  std::optional<double> processingStartedAt;
  // Present only while fading; redraw turns it into the panel's alpha.
  std::optional<double> fadeStartedAt;
  std::vector<platform::Subscription> settingsSubscriptions;
  std::vector<platform::Subscription> desktopSubscriptions;

  // The loop's clock as plain seconds, so fade and tail arithmetic is done in doubles.
  double now() const {
    return std::chrono::duration<double>(s.loop.now().time_since_epoch()).count();
  }

  void cancel(std::optional<MainLoop::TimerId>& timer) {
    if (timer) s.loop.cancel(*timer);
    timer.reset();
  }

  // A timer that does nothing once the controller is gone.
  MainLoop::TimerId after(double seconds, std::function<void(State&)> step) {
    // The step runs only while the State is still alive.
    std::weak_ptr<State> weak = weak_from_this();
    return s.loop.scheduleOnce(std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(seconds)),
                               [weak, step = std::move(step)] {
                                 if (auto self = weak.lock()) step(*self);
                               });
  }

  HUDLayout layout() const {
    return HUDLayout::make(model.hudSize.get(), model.indicatorKind.get(), model.resolvedCustomIndicator(s.store));
  }

  bool visible() const { return panel && panel->isVisible(); }

  void subscribe() {
    std::weak_ptr<State> weak = weak_from_this();
    // Wraps each settings handler so that it locks the weak State first and skips the handler once
    // the State is gone.
    auto on = [weak](auto step) {
      return [weak, step](const auto& value) {
        if (auto self = weak.lock()) step(*self, value);
      };
    };
    auto& list = settingsSubscriptions;
    list.push_back(
        settings.indicatorKind.subscribe(on([](State& self, IndicatorKind v) { self.model.indicatorKind = v; })));
    list.push_back(settings.customIndicators.subscribe(
        on([](State& self, const std::vector<CustomIndicator>& v) { self.model.customIndicators = v; })));
    list.push_back(settings.activeCustomIndicatorID.subscribe(
        on([](State& self, const std::optional<platform::UUID>& v) { self.model.activeCustomIndicatorID = v; })));
    list.push_back(settings.hudSize.subscribe(on([](State& self, HUDSize v) {
      // The model takes the new size before rebuilding, because the rebuilt panel's layout reads
      // it from there.
      self.model.hudSize = v;
      self.rebuild();
    })));
    list.push_back(settings.hudDisplayMode.subscribe(on([](State& self, HUDDisplayMode v) {
      // Any mode other than indicator cancels a pending tail and starts the fade at once.
      if (v == HUDDisplayMode::indicator) return;
      self.cancel(self.tailTimer);
      self.hide();
    })));
    list.push_back(settings.hudPlacement.subscribe(on([](State& self, HUDPlacement v) {
      // The new placement is passed on to rebuild because the settings still hold the old value
      // while announcing the new one.
      self.model.chromeless = v == HUDPlacement::corner;
      self.rebuild(v);
    })));
    // The new corner is passed on for the same reason, with the placement read from the settings.
    list.push_back(settings.hudCorner.subscribe(on([](State& self, HUDCorner v) { self.rebuild(std::nullopt, v); })));
  }

  void update(const EngineState& state) {
    switch (state.kind()) {
      case EngineState::Kind::idle:
        hideAfterVisualTail();
        break;
      case EngineState::Kind::listening:
        // A new dictation cancels the tail of the previous one, and show(true) discards any old
        // panel so it starts fresh.
        cancel(tailTimer);
        model.mode = HUDMode::listening;
        show(true);
        break;
      case EngineState::Kind::transcribing:
      case EngineState::Kind::injecting:
        // Comparing against the current mode keeps the first processing time when transcribing is
        // followed by injecting.
        if (model.mode.get() != HUDMode::processing) processingStartedAt = now();
        model.mode = HUDMode::processing;
        show(false);
        break;
      case EngineState::Kind::error:
        // An error skips the visual tail and starts the fade immediately.
        cancel(tailTimer);
        hide();
        break;
    }
  }

  // `placement`/`corner`: a value being assigned right now (the settings
  // announce a value before storing it).
  void show(bool freshPresentation, std::optional<HUDPlacement> placement = std::nullopt,
            std::optional<HUDCorner> corner = std::nullopt) {
    // Nothing is shown unless the display mode is indicator.
    if (settings.hudDisplayMode.get() != HUDDisplayMode::indicator) return;
    // Cancelling the hide and clearing the fade lets a show during a fade return to full alpha,
    // which is set further down.
    cancel(hideTimer);
    fadeStartedAt.reset();
    if (freshPresentation && panel) discardPanel();
    const HUDPlacement where = placement.value_or(settings.hudPlacement.get());
    // A panel without glass was built for a corner, so it is dropped and rebuilt with glass for
    // the bottom centre.
    if (where == HUDPlacement::bottomCenter && panel && !hasGlass) dropPanel();  // built for a corner
    ensurePanel(where);
    // makePanel may return nothing; in that case the display stays hidden.
    if (!panel) return;
    applySize(where, corner);
    panel->setAlpha(1);
    if (hasGlass) restateGlass();
    panel->orderFront();
    redraw();
  }

  void ensurePanel(HUDPlacement where) {
    // Reuses an existing panel; only a missing one is built here.
    if (panel) return;
    const auto l = layout();
    panel = s.makePanel();
    if (!panel) return;
    // The frame starts at the origin with the normal width; applySize moves it onto a screen
    // afterwards.
    panel->setFrame({0, 0, l.normalWidth, l.pillHeight});
    view = std::make_unique<HUDView>(model, s.store, s.frames, s.text);
    // Every placement except a corner gets glass; a corner panel has its blur turned off.
    hasGlass = where != HUDPlacement::corner;
    if (!hasGlass) panel->setBackdropBlur(std::nullopt);
    // Desktop observers are registered once and outlive individual panels.
    if (desktopSubscriptions.empty()) observeDesktop();
    std::weak_ptr<State> weak = weak_from_this();
    // Any previous repeating redraw is cancelled first, so only one runs per panel.
    cancel(frameTimer);
    frameTimer = s.loop.scheduleRepeating(
        std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(frameSeconds)), [weak] {
          if (auto self = weak.lock()) self->redraw();
        });
  }

  void applySize(std::optional<HUDPlacement> placement = std::nullopt, std::optional<HUDCorner> corner = std::nullopt) {
    if (!panel) return;
    const auto l = layout();
    const double w = model.slow.get() ? l.slowWidth : l.normalWidth;
    const double h = l.pillHeight;
    // The screen is chosen in order of preference: the one with the focused window, then the one
    // under the cursor, then the primary screen.
    auto screen = kit::ScreenLookup::withFocusedWindow(s.screens, s.windows, s.permissions);
    if (!screen) screen = kit::ScreenLookup::withCursor(s.screens);
    if (!screen) screen = kit::ScreenLookup::primary(s.screens);
    // With no screen at all the panel keeps its previous frame.
    if (!screen) return;
    const platform::Rect v = screen->visibleFrame;
    // y grows upwards here, so the top origin sits below the safe area. A visible frame from 0 to
    // 900 with a 40-point pill, a 14-point margin and no safe area gives a top of 846 and a bottom
    // of 14.
    const double top = v.maxY() - h - margin - screen->safeAreaTop;
    const double bottom = v.minY() + margin;
    const double left = v.minX() + margin;
    const double right = v.maxX() - w - margin;
    // The bottom centre is the default origin; only a corner placement replaces it.
    platform::Point origin{v.midX() - w / 2, bottom};
    if (placement.value_or(settings.hudPlacement.get()) == HUDPlacement::corner) {
      switch (corner.value_or(settings.hudCorner.get())) {
        case HUDCorner::topLeft: origin = {left, top}; break;
        case HUDCorner::topRight: origin = {right, top}; break;
        case HUDCorner::bottomLeft: origin = {left, bottom}; break;
        case HUDCorner::bottomRight: origin = {right, bottom}; break;
      }
    }
    panel->setFrame({origin.x, origin.y, w, h});
    redraw();
  }

  void hide() {
    // A hidden or missing panel has nothing to fade.
    if (!visible()) return;
    cancel(hideTimer);
    // redraw lowers the alpha from this moment over fadeSeconds; the timer below removes the panel
    // when the fade is over.
    fadeStartedAt = now();
    const platform::OverlayPanel* fading = panel.get();
    hideTimer = after(fadeSeconds, [fading](State& self) {
      self.hideTimer.reset();
      // The fade is tied to the panel it started on; if show rebuilt the panel in the meantime,
      // the timer leaves the new one alone.
      if (self.panel.get() != fading) return;  // a newer panel is not this fade's business
      self.dropPanel();
    });
  }

  std::optional<double> remainingVisualTail() const {
    // A tail exists only for a built-in design whose processing sequence plays once and then
    // holds, with motion allowed and processing already started. If the cycle lasts 1.5 s and
    // processing began 0.4 s ago, the tail is 1.1 s.
    if (s.appearance.reduceMotion()) return std::nullopt;
    if (model.resolvedCustomIndicator(s.store)) return std::nullopt;
    if (model.mode.get() != HUDMode::processing) return std::nullopt;
    const auto& transcribing = metadata(model.indicatorKind.get()).transcribing;
    if (!transcribing || transcribing->playback != IndicatorPlayback::onceThenHold) return std::nullopt;
    if (!processingStartedAt) return std::nullopt;
    const double remaining = transcribing->cycleDuration() - (now() - *processingStartedAt);
    // Written as a negated comparison so that a NaN remainder also counts as no tail.
    if (!(remaining > 0)) return std::nullopt;
    return remaining;
  }

  void hideAfterVisualTail() {
    // The earlier tail timer is cancelled so that only the latest idle state schedules a hide.
    cancel(tailTimer);
    const auto remaining = remainingVisualTail();
    if (!remaining) {
      hide();
      return;
    }
    tailTimer = after(*remaining, [](State& self) {
      self.tailTimer.reset();
      self.hide();
    });
  }

  void setSlow(bool slow) {
    // A repeated value changes nothing. A hidden panel picks up the new width from the model at
    // its next show.
    if (slow == model.slow.get()) return;
    model.slow = slow;
    if (visible()) applySize();
  }

  void rebuild(std::optional<HUDPlacement> placement = std::nullopt, std::optional<HUDCorner> corner = std::nullopt) {
    if (!panel) return;
    // A panel that was hidden stays discarded, and the next show builds it anew with the current
    // settings.
    const bool wasVisible = panel->isVisible();
    discardPanel();
    if (wasVisible) show(false, placement, corner);
  }

  // Removes the panel and its redraw timer but leaves the hide, tail and re-statement timers. It
  // is called from the hide timer's own callback, which has already cleared that timer.
  void dropPanel() {
    if (panel) panel->orderOut();
    panel.reset();
    view.reset();
    hasGlass = false;
    fadeStartedAt.reset();
    cancel(frameTimer);
  }

  void discardPanel() {
    // Cancels every pending delayed step as well, so nothing scheduled for the old panel acts on
    // the next one.
    cancel(hideTimer);
    cancel(recompositeTimer);
    cancel(tailTimer);
    dropPanel();
  }

  void observeDesktop() {
    std::weak_ptr<State> weak = weak_from_this();
    auto restate = [weak] {
      if (auto self = weak.lock()) self->recompositeGlass();
    };
    // A desktop switch or a wake only re-states the glass.
    desktopSubscriptions.push_back(s.events.onDesktopSwitch(restate));
    desktopSubscriptions.push_back(s.events.onWake(restate));
    // A change of screens first moves a visible panel to the screen that is now chosen, then
    // re-states its glass.
    desktopSubscriptions.push_back(s.events.onScreensChange([weak] {
      auto self = weak.lock();
      if (!self || !self->visible()) return;
      self->applySize();
      self->recompositeGlass();
    }));
  }

  // A compositor may forget the panel's blur across a desktop switch or a
  // wake; re-stating it twice catches a compositor that settles late.
  void recompositeGlass() {
    if (!visible()) return;
    cancel(recompositeTimer);
    // Each step checks for glass and visibility again, since the panel may have changed by the
    // time it runs.
    auto step = [](State& self) {
      if (self.hasGlass && self.visible()) self.restateGlass();
    };
    // Only the second timer's ID is kept, and a new call cancels it before scheduling both steps
    // again.
    after(firstRestate, step);
    recompositeTimer = after(secondRestate, step);
  }

  void restateGlass() {
    backdrop = s.appearance.backdrop();
    const double radius = layout().pillHeight / 2;
    // Blur is requested with half the pill height only when the appearance reports blur; otherwise
    // the blur is cleared.
    panel->setBackdropBlur(backdrop == platform::Backdrop::blur ? std::optional(radius) : std::nullopt);
    redraw();
  }

  void redraw() {
    if (!panel || !view) return;
    const double t = now();
    // With fadeSeconds at 0.18, a frame 0.09 s into the fade sets the alpha to 0.5, and later
    // frames are held at 0.
    if (fadeStartedAt) panel->setAlpha(std::max(0.0, 1 - (t - *fadeStartedAt) / fadeSeconds));
    const platform::Rect frame = panel->frame();
    const platform::Size size{frame.width, frame.height};
    platform::DisplayList drawing;
    if (hasGlass) {
      // The indicator and its note are white in both appearances, so the pill
      // under them is dark, and where the compositor blurs a light desktop as
      // dense as where it only blends.
      drawing = kit::TolvaneGlass::backdropDrawing(size, layout().pillHeight / 2, backdrop, true,
                                                   kit::TolvaneGlass::standInOpacity);
    }
    drawing.append(view->draw(size, t, s.appearance.reduceMotion()));
    panel->display(std::move(drawing));
  }
};

HUDPanelController::HUDPanelController(AppSettings& settings, HUDPanelServices services)
    : state_(std::make_shared<State>(settings, std::move(services))) {
  // The model starts from the current settings, so the first layout is right before any change has
  // been announced.
  auto& model = state_->model;
  model.indicatorKind = settings.indicatorKind.get();
  model.customIndicators = settings.customIndicators.get();
  model.activeCustomIndicatorID = settings.activeCustomIndicatorID.get();
  model.hudSize = settings.hudSize.get();
  model.chromeless = settings.hudPlacement.get() == HUDPlacement::corner;
  // This runs after make_shared, because the subscriptions need weak_from_this, which works only
  // once a shared_ptr owns the State.
  state_->subscribe();
}

HUDPanelController::~HUDPanelController() = default;

void HUDPanelController::update(const EngineState& state) {
  // The states the display follows, for anyone reading the log.
  platform::systemLog()->write(platform::LogLevel::debug, "Tolvane Voice", "Overlays",
                               "display: " + state.statusLine());
  state_->update(state);
}

void HUDPanelController::setLevel(float level) {
  // The meter smooths against the level the model already holds.
  state_->model.audioLevel = state_->meter.next(static_cast<double>(level), state_->model.audioLevel.get());
}

void HUDPanelController::setSlow(bool slow) { state_->setSlow(slow); }

const HUDModel& HUDPanelController::model() const { return state_->model; }

platform::OverlayPanel* HUDPanelController::panel() const { return state_->panel.get(); }

}  // namespace tolvane

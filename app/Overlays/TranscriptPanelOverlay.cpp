/*
 * Runs the live transcript panel. A shared State owns the model, the view and the overlay panel,
 * and reacts to engine states, drafts and settings. It drives main-loop timers for the typewriter,
 * the correction pulse, the fade-out, glass re-stating and animation frames. Each draft is fitted,
 * diffed against the current reveal target to update word counts and the pulse, and typed out a
 * share of the remainder per tick. Timers and subscriptions hold only weak pointers, and
 * panelGeneration stops a stale fade-out from dropping a newer panel.
 */
#include "app/Overlays/TranscriptPanelOverlay.h"

#include "TolvaneKit/Dizuruvi/Animation.h"
#include "TolvaneKit/Screens/ScreenLookup.h"
#include "app/Overlays/OverlayGlass.h"
#include "app/Overlays/OverlayPlacement.h"
#include "app/Overlays/TranscriptDiff.h"
#include "app/Overlays/TranscriptFit.h"
#include "app/Overlays/TranscriptPanelView.h"
#include "app/Overlays/TranscriptStyle.h"
#include "app/Overlays/TranscriptText.h"
#include "platform/appearance/Appearance.h"
#include "platform/core/MainLoop.h"
#include "platform/desktop/DesktopEvents.h"
#include "platform/overlay/OverlayPanel.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <vector>

namespace tolvane {

using platform::MainLoop;
namespace Panel = TranscriptStyle;

// Callbacks capture weak_from_this, so a State must be owned by a shared_ptr, as the overlay's
// constructor does.
struct TranscriptPanelOverlay::State : std::enable_shared_from_this<State> {
  State(AppSettings& settings, OverlayServices services)
      : settings(settings), s(std::move(services)), view(model, s.text) {}
  ~State() {
    // Pending timers would otherwise still fire later. Their weak pointers would fail to lock, so
    // they would do nothing.
    for (auto* timer : {&typeTimer, &hideTimer, &firstRestateTimer, &secondRestateTimer, &pulseTimer, &frameTimer}) {
      cancel(*timer);
    }
  }

  AppSettings& settings;
  OverlayServices s;
  TranscriptPanelModel model;
  TranscriptPanelView view;
  std::unique_ptr<platform::OverlayPanel> panel;
  // Tells a pending fade-out whether the panel it fades is still the current one.
  std::uint64_t panelGeneration = 0;
  // The last backdrop read from the appearance. It stays opaque until restateGlass runs.
  platform::Backdrop backdrop = platform::Backdrop::opaque;
  // The raw text from the last setDraft. It is fitted anew on every refresh.
  std::string draft;
  bool isActive = false;
  // The revealed part of typeTarget, which model.text mirrors. typeTarget is the fitted text the
  // typewriter moves toward.
  std::string displayed;
  std::string typeTarget;
  std::int64_t pendingPulseFrom = 0;
  // Empty until the first display-mode announcement, so that first announcement always counts as a
  // change.
  std::optional<bool> liveMode;
  std::optional<double> fadeInStartedAt, fadeOutStartedAt;
  std::optional<MainLoop::TimerId> typeTimer, hideTimer, firstRestateTimer, secondRestateTimer, pulseTimer, frameTimer;
  std::vector<platform::Subscription> settingsSubscriptions;
  std::vector<platform::Subscription> desktopSubscriptions;

  // Seconds since the main loop clock's epoch. This is the clock the view's animations and the
  // fades compare against.
  double now() const { return std::chrono::duration<double>(s.loop.now().time_since_epoch()).count(); }
  // The preference as read at the last step that decided on motion. Frames
  // redraw with it instead of asking the desktop 30 times a second (asking
  // can mean starting a program).
  bool motionReduced = false;

  // The desktop's current preference, read afresh.
  bool reduceMotion() {
    motionReduced = s.appearance.reduceMotion();
    return motionReduced;
  }
  bool live() const { return settings.hudDisplayMode.get() == HUDDisplayMode::liveTranscript; }
  bool visible() const { return panel && panel->isVisible(); }

  // Clears the handle whether or not a timer was pending.
  void cancel(std::optional<MainLoop::TimerId>& timer) {
    if (timer) s.loop.cancel(*timer);
    timer.reset();
  }

  static platform::Duration seconds(double value) {
    return std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(value));
  }

  // A timer that does nothing once the controller is gone.
  MainLoop::TimerId after(double delay, std::function<void(State&)> step) {
    std::weak_ptr<State> weak = weak_from_this();
    // The step runs only while the State still exists.
    return s.loop.scheduleOnce(seconds(delay), [weak, step = std::move(step)] {
      if (auto self = weak.lock()) step(*self);
    });
  }

  MainLoop::TimerId every(double interval, std::function<void(State&)> step) {
    std::weak_ptr<State> weak = weak_from_this();
    return s.loop.scheduleRepeating(seconds(interval), [weak, step = std::move(step)] {
      if (auto self = weak.lock()) step(*self);
    });
  }

  void subscribe() {
    std::weak_ptr<State> weak = weak_from_this();
    // Leaving live mode clears the draft and drops the panel at once, with no fade. Entering it
    // waits for the next engine state.
    settingsSubscriptions.push_back(settings.hudDisplayMode.subscribe([weak](HUDDisplayMode mode) {
      auto self = weak.lock();
      if (!self) return;
      const bool isLive = mode == HUDDisplayMode::liveTranscript;
      if (self->liveMode == isLive) return;
      self->liveMode = isLive;
      if (isLive) return;  // nothing shows until the next dictation state
      self->isActive = false;
      self->draft.clear();
      self->discardPanel();
    }));
    settingsSubscriptions.push_back(settings.transcriptGlow.subscribe([weak](bool glow) {
      if (auto self = weak.lock()) {
        self->model.glow = glow;
        self->redraw();
      }
    }));
    // The settings announce a value before storing it: the layout runs on the
    // next turn of the loop, when it can read the new value back.
    auto relayout = [weak] {
      if (auto self = weak.lock()) {
        // Posting defers the layout one turn, as the comment above explains.
        self->s.loop.post([weak] {
          if (auto again = weak.lock()) again->refresh(true);
        });
      }
    };
    settingsSubscriptions.push_back(settings.hudPlacement.subscribe([relayout](HUDPlacement) { relayout(); }));
    settingsSubscriptions.push_back(settings.hudCorner.subscribe([relayout](HUDCorner) { relayout(); }));
    settingsSubscriptions.push_back(
        settings.transcriptTextSize.subscribe([relayout](TranscriptTextSize) { relayout(); }));
  }

  // Each step that decides on motion reads the preference once, at its start.
  void update(const EngineState& state) {
    // Outside live mode even idle and error are ignored.
    if (!live()) return;
    reduceMotion();
    switch (state.kind()) {
      // A new capture starts from a fresh panel. refresh builds it with an empty draft, so the
      // placeholder shows.
      case EngineState::Kind::listening:
        isActive = true;
        draft.clear();
        model.finalizing = false;
        clearStats();
        discardPanel();
        refresh(true);
        break;
      case EngineState::Kind::transcribing:
      case EngineState::Kind::injecting:
        isActive = true;
        // The typewriter jumps to its target first, and animateChange comes before the finalizing
        // assignment, so the view fades that change.
        finishTyping();
        animateChange();
        model.finalizing = true;
        redraw();
        break;
      case EngineState::Kind::idle:
      case EngineState::Kind::error:
        isActive = false;
        draft.clear();
        // Only the typewriter stops here. A running pulse is cleared later, when the panel is
        // discarded.
        cancel(typeTimer);
        model.finalizing = false;
        model.slow = false;
        hide();
        break;
    }
  }

  void setDraft(const std::string& text) {
    if (!live() || !isActive) return;
    draft = text;
    refresh(true);
  }

  void setSlow(bool slow) {
    if (slow == model.slow.get()) return;
    reduceMotion();
    // Slow is shown only while an active capture is finalizing. Clearing slow is always applied.
    if (slow && !(isActive && model.finalizing.get())) return;
    animateChange();
    model.slow = slow;
    // refresh relayouts because the footer, and with it the height, depends on slow.
    refresh(true);
    redraw();
  }

  void refresh(bool animated) {
    if (!live() || !isActive) return;
    reduceMotion();
    // Falls back from the focused window's screen to the cursor's screen, then to the primary
    // screen. With no screen at all, nothing happens.
    auto screen = kit::ScreenLookup::withFocusedWindow(s.screens, s.windows, s.permissions);
    if (!screen) screen = kit::ScreenLookup::withCursor(s.screens);
    if (!screen) screen = kit::ScreenLookup::primary(s.screens);
    if (!screen) return;
    const platform::Rect vf = screen->visibleFrame;
    constexpr double m = Panel::screenMargin;
    constexpr double h = Panel::hPadding;
    const double size = pointSize(settings.transcriptTextSize.get());
    model.fontSize = size;

    // 38% of the visible width, kept between 360 and 560, then limited to the screen less both
    // margins. Example: a 1440-point screen gives floor(547.2) = 547.
    double preferred = std::floor(0.38 * vf.width);
    preferred = preferred < 360 ? 360 : std::min(preferred, 560.0);
    const double maxWidth = std::min(vf.width - 2 * m, preferred);
    const auto fit = TranscriptFit::fit(draft, maxWidth - 2 * h, size, s.text);
    // At least 15 times the font size or 240 points, widened to fit the text plus padding but
    // never past maxWidth. Example: size 16 gives 240.
    double width = std::max(std::round(15 * size), 240.0);
    if (fit) width = std::min(std::max(width, fit->contentWidth + 2 * h), maxWidth);

    // A refresh during a fade-out cancels it, and the current panel stays.
    cancel(hideTimer);
    fadeOutStartedAt.reset();
    if (!panel) createPanel(size);
    if (!panel) return;

    bool pulseDue = false;
    // Diffing against typeTarget rather than displayed measures the change between fitted texts,
    // even while a reveal is halfway.
    if (fit && fit->text != typeTarget) {
      const auto change = TranscriptDiff::countDiff(typeTarget, fit->text);
      if (!change.isEmpty()) {
        animateChange();
        model.wordsAdded = model.wordsAdded.get() + change.added;
        model.wordsChanged = model.wordsChanged.get() + change.changed;
      }
      if (change.pulseFrom) {
        pendingPulseFrom = *change.pulseFrom;
        pulseDue = true;
      }
    }
    // The height reads showsFooter, so the counts above must be updated before it.
    const double height =
        Panel::height(s.text, fit ? static_cast<int>(fit->lineCount) : 1, size, model.showsFooter());
    const auto origin =
        overlayOrigin(vf, screen->safeAreaTop, {width, height}, settings.hudPlacement.get(), settings.hudCorner.get(), m);
    panel->setFrame({std::round(origin.x), std::round(origin.y), std::round(width), std::round(height)});

    if (fit) {
      model.isTrimmed = fit->isTrimmed;
      model.centered = fit->lineCount == 1;
      if (model.placeholder.get()) {
        animateChange();
        model.placeholder = false;
      }
      typeTarget = fit->text;
      // A non-animated refresh or reduced motion shows the whole text at once.
      if (!animated || motionReduced) {
        finishTyping();
      } else {
        retargetReveal(fit->text);
      }
      // The pulse fires only after typeTarget is updated, because wordStart reads the new target.
      if (pulseDue) firePulse(pendingPulseFrom);
    } else {
      // No fit means a blank draft or too narrow a width. The panel then shows the centred
      // placeholder.
      cancel(typeTimer);
      displayed.clear();
      typeTarget.clear();
      model.text = std::string();
      model.isTrimmed = false;
      model.centered = true;
      model.placeholder = true;
    }
    showIfNeeded();
    redraw();
  }

  void createPanel(double size) {
    panel = s.makePanel();
    if (!panel) return;
    ++panelGeneration;
    // A placeholder-sized frame. The calling refresh sets the real frame next.
    panel->setFrame({0, 0, 480, Panel::height(s.text, 1, size, false)});
    // Desktop subscriptions are kept across panels, so they are made once per State.
    if (desktopSubscriptions.empty()) observeDesktop();
  }

  void retargetReveal(const std::string& target) {
    if (displayed != target) {
      // If less than revealAbandonment of the shown characters would survive, the whole target
      // shows at once. Otherwise the reveal restarts from the retained text, in the new text's
      // case.
      const auto retained = TranscriptDiff::retainedPrefix(displayed, target);
      if (!displayed.empty()) {
        const auto kept = static_cast<double>(TranscriptText::characters(retained.text).size());
        const auto shown = static_cast<double>(TranscriptText::characters(displayed).size());
        if (kept / shown < revealAbandonment) {
          animateChange();
          finishTyping();
          return;
        }
      }
      displayed = retained.text;
      model.text = retained.text;
    }
    if (displayed == target) {
      cancel(typeTimer);
    } else if (!typeTimer) {
      typeTimer = every(typeInterval, [](State& self) { self.typeTick(); });
    }
  }

  void typeTick() {
    // Each tick reveals revealStep of what is left, so the reveal slows near the end. Example: 100
    // left adds 7.
    const auto target = TranscriptText::characters(typeTarget);
    const std::size_t n = TranscriptText::characters(displayed).size();
    if (n < target.size()) {
      displayed = TranscriptText::joined(target, 0, std::min(n + TranscriptDiff::revealStep(target.size() - n),
                                                             target.size()));
      model.text = displayed;
      if (TranscriptText::characters(displayed).size() >= target.size()) cancel(typeTimer);
    } else {
      cancel(typeTimer);
    }
    redraw();
  }

  // What the next model assignments change shows gradually, unless motion is reduced.
  void animateChange() {
    // Marks the start time for the view, which fades the changes that follow.
    if (!motionReduced) view.animateChange(now());
  }

  void finishTyping() {
    cancel(typeTimer);
    displayed = typeTarget;
    model.text = typeTarget;
  }

  void firePulse(std::int64_t offset) {
    // A new pulse restarts the timer. The timer clears the pulse 0.05 s after its duration ends,
    // and pulseFrom is moved back to the start of its word.
    if (motionReduced) return;
    cancel(pulseTimer);
    model.pulseFrom = static_cast<std::int64_t>(TranscriptDiff::wordStart(typeTarget, offset));
    model.pulseStart = now();
    pulseTimer = after(Panel::pulseDuration + 0.05, [](State& self) {
      self.pulseTimer.reset();
      self.model.pulseStart = std::nullopt;
      self.model.pulseFrom = 0;
      self.redraw();
    });
  }

  void showIfNeeded() {
    if (!panel || panel->isVisible()) return;
    // Mapped already transparent when it fades in, so it never flashes.
    if (!motionReduced) fadeInStartedAt = now();
    panel->setAlpha(fadeInStartedAt ? 0 : 1);
    restateGlass();
    panel->orderFront();
  }

  void hide() {
    // A hidden or missing panel is discarded at once, since there is nothing to fade.
    if (!visible()) {
      discardPanel();
      return;
    }
    cancel(typeTimer);
    cancel(hideTimer);
    fadeInStartedAt.reset();
    double delay = 0;
    if (!motionReduced) {
      fadeOutStartedAt = now();
      delay = fadeOutSeconds;
    }
    // Compared later, so a panel created during the fade is not dropped by this timer.
    const std::uint64_t fading = panelGeneration;
    hideTimer = after(delay, [fading](State& self) {
      self.hideTimer.reset();
      if (!self.panel || self.panelGeneration != fading) return;
      // Only the panel goes. Text and counts stay until the next listening state discards them.
      self.dropPanel();
    });
    redraw();
  }

  void dropPanel() {
    if (panel) panel->orderOut();
    panel.reset();
    fadeInStartedAt.reset();
    fadeOutStartedAt.reset();
    cancel(frameTimer);
  }

  void discardPanel() {
    // Unlike dropPanel, this also stops the glass timers and resets text, counts and flags.
    cancel(hideTimer);
    cancel(firstRestateTimer);
    cancel(secondRestateTimer);
    cancel(typeTimer);
    clearStats();
    displayed.clear();
    typeTarget.clear();
    model.text = std::string();
    model.isTrimmed = false;
    model.placeholder = false;
    model.slow = false;
    dropPanel();
  }

  void clearStats() {
    cancel(pulseTimer);
    model.wordsAdded = 0;
    model.wordsChanged = 0;
    model.pulseStart = std::nullopt;
    model.pulseFrom = 0;
  }

  void observeDesktop() {
    std::weak_ptr<State> weak = weak_from_this();
    auto restate = [weak] {
      if (auto self = weak.lock()) self->recompositeGlass();
    };
    // A desktop switch or a wake only re-states the glass. A screen change also relays out,
    // without animation.
    desktopSubscriptions.push_back(s.events.onDesktopSwitch(restate));
    desktopSubscriptions.push_back(s.events.onWake(restate));
    desktopSubscriptions.push_back(s.events.onScreensChange([weak] {
      auto self = weak.lock();
      if (!self) return;
      self->refresh(false);
      self->recompositeGlass();
    }));
  }

  // A compositor may forget the panel's blur across a desktop switch or a
  // wake; re-stating it twice catches a compositor that settles late.
  void recompositeGlass() {
    // A hidden panel needs no re-stating. Cancelling first keeps at most one pair of timers
    // pending.
    if (!visible()) return;
    cancel(firstRestateTimer);
    cancel(secondRestateTimer);
    auto step = [](State& self) {
      if (self.visible()) self.restateGlass();
    };
    firstRestateTimer = after(firstRestate, step);
    secondRestateTimer = after(secondRestate, step);
  }

  void restateGlass() {
    backdrop = s.appearance.backdrop();
    // The blur is rounded to the panel's corners and is set only when the desktop reports a blur
    // backdrop.
    panel->setBackdropBlur(backdrop == platform::Backdrop::blur ? std::optional(Panel::cornerRadius) : std::nullopt);
    redraw();
  }

  double fadeAlpha(double t) {
    // A fade-out overrides a fade-in and runs linearly to 0. The fade-in is eased and clears
    // itself once its progress reaches 1.
    if (fadeOutStartedAt) return std::max(0.0, 1 - (t - *fadeOutStartedAt) / fadeOutSeconds);
    if (fadeInStartedAt) {
      const double progress = (t - *fadeInStartedAt) / fadeInSeconds;
      if (progress >= 1) fadeInStartedAt.reset();
      return kit::eased(kit::Animation::Curve::easeOut, progress);
    }
    return 1;
  }

  void redraw() {
    if (!panel) return;
    const double t = now();
    const bool still = motionReduced;
    // Alpha is recomputed on every frame. This is how the fades advance.
    panel->setAlpha(still ? 1 : fadeAlpha(t));
    const platform::Rect frame = panel->frame();
    const platform::Size size{frame.width, frame.height};
    // The glass backdrop is drawn first, and the view's drawing is appended on top.
    platform::DisplayList drawing = OverlayGlass::backdrop(size, Panel::cornerRadius, backdrop, s.appearance.isDark());
    drawing.append(view.draw(size, t, still, s.appearance.isDark()));
    panel->display(std::move(drawing));

    // Frames only while something moves.
    const bool moving = !still && (view.isMoving(false, t) || fadeInStartedAt || fadeOutStartedAt);
    if (moving && !frameTimer) {
      frameTimer = every(TranscriptPanelView::frameInterval, [](State& self) { self.redraw(); });
    } else if (!moving) {
      cancel(frameTimer);
    }
  }
};

// Glow and font size are seeded from the current settings. The subscriptions made next only keep
// them in step after that.
TranscriptPanelOverlay::TranscriptPanelOverlay(AppSettings& settings, OverlayServices services)
    : state_(std::make_shared<State>(settings, std::move(services))) {
  state_->model.glow = settings.transcriptGlow.get();
  state_->model.fontSize = pointSize(settings.transcriptTextSize.get());
  state_->subscribe();
}

TranscriptPanelOverlay::~TranscriptPanelOverlay() = default;

void TranscriptPanelOverlay::update(const EngineState& state) { state_->update(state); }

void TranscriptPanelOverlay::setSlow(bool slow) { state_->setSlow(slow); }

void TranscriptPanelOverlay::setDraft(const std::string& text) { state_->setDraft(text); }

const TranscriptPanelModel& TranscriptPanelOverlay::model() const { return state_->model; }

platform::OverlayPanel* TranscriptPanelOverlay::panel() const { return state_->panel.get(); }

// The fitted text the typewriter is moving toward, not the part shown so far.
const std::string& TranscriptPanelOverlay::revealTarget() const { return state_->typeTarget; }

}  // namespace tolvane

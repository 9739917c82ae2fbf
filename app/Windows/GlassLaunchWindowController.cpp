/*
 * Shows the warm-up card: a frameless, always-on-top tool window centred on the primary screen,
 * holding a LaunchWindowView on a glass backing. The controller owns the card through a shared_ptr
 * from show() until dismiss(). Each fade also holds a shared_ptr, and each scheduled step holds
 * the fade, so a dismissed card lives until its fade-out hides it and the last step lets go.
 * Starting a fade bumps the card's generation, so any older fade on that card stops at its next
 * step.
 */
#include "app/Windows/GlassLaunchWindowController.h"

#include "TolvaneKit/Glass/GlassRestating.h"
#include "TolvaneKit/Glass/TolvaneGlass.h"
#include "TolvaneKit/Windows/WindowBackdrop.h"
#include "app/Windows/LaunchWindowView.h"
#include "platform/core/MainLoop.h"
#include "platform/log/SystemLog.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>

namespace tolvane {

class GlassLaunchWindowController::Card final : public QWidget {
public:
  // Translucency lets the rounded glass corners show the desktop behind them, and showing without
  // activation leaves keyboard focus where the user had it.
  Card(AppState& app, platform::Appearance& appearance)
      : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(static_cast<int>(LaunchWindowContent::width), static_cast<int>(LaunchWindowContent::height));
    view = new LaunchWindowView(app);
    // The glass backing wraps the view and becomes the card's only child; `view` is kept as a raw
    // pointer so the controller can call stopObserving() later.
    kit::GlassBacking* glass = kit::TolvaneGlass::backing(view, cornerRadius, glassOpacity);
    glass->setBackdrop(kit::windowBackdrop(appearance));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(glass);
  }

  LaunchWindowView* view = nullptr;
  // Each fade takes a new number; an older fade still stepping stops.
  std::uint64_t fadeGeneration = 0;

protected:
  // The offset is the cursor minus the card's top-left at the press. Pressing at (500,300) on a
  // card at (400,250) stores (100,50); moving the cursor to (520,310) then places the card at
  // (420,260), with no jump.
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) grabOffset_ = event->globalPosition().toPoint() - pos();
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (event->buttons() & Qt::LeftButton) move(event->globalPosition().toPoint() - grabOffset_);
  }

private:
  QPoint grabOffset_;
};

namespace {

using Card = GlassLaunchWindowController::Card;

// For anyone following start-up in the log.
void note(const std::string& message) {
  platform::systemLog()->write(platform::LogLevel::info, "Tolvane Voice", "Windows", message);
}

// Steps a card's opacity from `from` to `to` over `seconds` of the loop's
// clock, then runs `then`. Each scheduled step keeps the card alive.
struct Fade : std::enable_shared_from_this<Fade> {
  // Must be created with make_shared, since step() calls shared_from_this().
  Fade(platform::MainLoop& loop, std::shared_ptr<Card> card, double from, double to, double seconds,
       std::function<void(Card&)> then)
      : loop(loop), card(std::move(card)), from(from), to(to), seconds(seconds), then(std::move(then)) {}

  platform::MainLoop& loop;
  std::shared_ptr<Card> card;
  double from;
  double to;
  double seconds;
  std::function<void(Card&)> then;
  std::uint64_t generation = 0;
  platform::TimePoint start;

  void begin() {
    // Pre-increment, so even the first fade gets generation 1 and a fresh card's 0 never matches a
    // fade.
    generation = ++card->fadeGeneration;
    start = loop.now();
    step();
  }

  void step() {
    // A superseded fade stops here without touching opacity or running `then`.
    if (card->fadeGeneration != generation) return;
    const double elapsed = std::chrono::duration<double>(loop.now() - start).count();
    // A duration of zero or less gives progress 1 at once: opacity jumps to `to` and `then` runs
    // inside begin(). A fade from 0 to 1 over 0.2 s reaches 0.25 at 0.05 s.
    const double progress = seconds > 0 ? std::clamp(elapsed / seconds, 0.0, 1.0) : 1.0;
    card->setWindowOpacity(from + (to - from) * progress);
    if (progress >= 1) {
      if (then) then(*card);
      return;
    }
    // Frames of a sixtieth of a second, the last one landing on the end.
    constexpr auto frame = std::chrono::nanoseconds(1'000'000'000 / 60);
    // The end is rounded up to the loop's tick, and each wait is the smaller of one frame and the
    // time left. With 5 ms left, the next step waits 5 ms instead of about 16.7 ms.
    const auto end = start + std::chrono::ceil<platform::Duration>(std::chrono::duration<double>(seconds));
    loop.scheduleOnce(std::min<platform::Duration>(frame, end - loop.now()),
                      [self = shared_from_this()] { self->step(); });
  }
};

}  // namespace

GlassLaunchWindowController::GlassLaunchWindowController(platform::MainLoop& loop, platform::Appearance& appearance)
    : loop_(loop), appearance_(appearance) {}

// Only a card still held here is unhooked; a card already dismissed was unhooked in dismiss().
GlassLaunchWindowController::~GlassLaunchWindowController() {
  // A card still up (the application quits during the warm-up) may outlive
  // the coordinator in a fade; it reads the coordinator no more.
  if (card_) card_->view->stopObserving();
}

// Null before show() and after dismiss().
std::shared_ptr<QWidget> GlassLaunchWindowController::window() const { return card_; }

void GlassLaunchWindowController::show(AppState& appState) {
  // Showing again while a card is up does nothing, and no second fade starts.
  if (card_) return;
  card_ = std::make_shared<Card>(appState, appearance_);
  // With no primary screen the card keeps its default position.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame(QPoint(0, 0), card_->size());
    frame.moveCenter(screen->availableGeometry().center());
    card_->move(frame.topLeft());
  }
  // Opacity is zeroed before show() so the first frame is not drawn fully opaque.
  card_->setWindowOpacity(0);
  card_->show();
  note("warm-up window shown");
  card_->raise();
  std::make_shared<Fade>(loop_, card_, 0, 1, kit::TolvaneGlass::fadeDuration(fadeInSeconds, appearance_), nullptr)
      ->begin();
}

void GlassLaunchWindowController::dismiss() {
  if (!card_) return;
  // The controller lets go of the card here, so a later show() builds a fresh card while this one
  // fades out.
  std::shared_ptr<Card> card = std::move(card_);
  card_.reset();
  card->view->stopObserving();
  note("warm-up window dismissed");
  // The fade-out starts from the current opacity, and its new generation stops any fade-in.
  // Dismissing halfway through a 0.2 s fade-in fades out from 0.5.
  std::make_shared<Fade>(loop_, card, card->windowOpacity(), 0,
                         kit::TolvaneGlass::fadeDuration(fadeOutSeconds, appearance_), [](Card& fading) {
                           // Hidden only; the card is freed when the last fade step drops it.
                           fading.hide();
                         })
      ->begin();
}

}  // namespace tolvane

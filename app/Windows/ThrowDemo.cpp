/*
 * Runs the throw demo's countdown. start() sets the count to countdownStart, then step() schedules
 * one-second main-loop timers that count down and send changed on each tick. The tick after 1
 * clears the count and calls tryThrow_. timer_ holds the pending timer, so start() ignores repeats
 * and clear() or the destructor can cancel it.
 */
#include "app/Windows/ThrowDemo.h"

#include <chrono>

namespace tolvane {

ThrowDemo::ThrowDemo(AppSettings& settings, platform::MainLoop& loop, std::function<void()> tryThrow)
    : settings_(settings), loop_(loop), tryThrow_(std::move(tryThrow)) {}

ThrowDemo::~ThrowDemo() {
  if (timer_) loop_.cancel(*timer_);
}

bool ThrowDemo::throwAnimation() const { return settings_.throwAnimation.get(); }

void ThrowDemo::setThrowAnimation(bool on) {
  settings_.throwAnimation = on;
  settings_.save();
  // Switching off cancels a running countdown, so no throw fires afterwards.
  if (!on) clear();
  changed.send();
}

bool ThrowDemo::showsButton() const { return throwAnimation(); }

std::string ThrowDemo::buttonTitle() const {
  if (!countdown_) return tryTitle;
  return "Throwing in " + std::to_string(*countdown_) + "\u2026";
}

bool ThrowDemo::buttonEnabled() const { return !countdown_; }

std::optional<int> ThrowDemo::countdown() const { return countdown_; }

void ThrowDemo::start() {
  if (timer_) return;
  countdown_ = countdownStart;
  changed.send();
  step();
}

// Waits one second of the current count, then counts on or throws.
void ThrowDemo::step() {
  // The weak pointer expires when alive_ is destroyed with this object, so a late callback returns
  // without touching it.
  std::weak_ptr<bool> alive = alive_;
  timer_ = loop_.scheduleOnce(std::chrono::seconds(1), [this, alive] {
    if (alive.expired()) return;
    timer_.reset();
    // From 3 the ticks show 2 and then 1, and the next tick throws, three seconds after start().
    if (*countdown_ > 1) {
      --*countdown_;
      changed.send();
      step();
      return;
    }
    countdown_.reset();
    changed.send();
    tryThrow_();
  });
}

void ThrowDemo::clear() {
  if (timer_) loop_.cancel(*timer_);
  timer_.reset();
  countdown_.reset();
}

}  // namespace tolvane

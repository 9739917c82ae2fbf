#include "platform/core/QtMainLoop.h"

#include <QCoreApplication>
#include <QObject>
#include <QTimer>

namespace platform {

QtMainLoop::QtMainLoop() : context_(std::make_unique<QObject>()), owner_(std::this_thread::get_id()) {}

QtMainLoop::~QtMainLoop() = default;

void QtMainLoop::post(Task task) {
  std::lock_guard lock(mutex_);
  if (closed_) return;
  QMetaObject::invokeMethod(context_.get(), std::move(task), Qt::QueuedConnection);
}

void QtMainLoop::close() {
  std::unordered_map<TimerId, QTimer*> timers;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    timers.swap(timers_);
  }
  for (auto& [id, timer] : timers) {
    if (timer == nullptr) continue;
    timer->stop();
    timer->deleteLater();
  }
}

MainLoop::TimerId QtMainLoop::scheduleOnce(Duration delay, Task task) {
  return schedule(delay, false, std::move(task));
}

MainLoop::TimerId QtMainLoop::scheduleRepeating(Duration interval, Task task) {
  return schedule(interval, true, std::move(task));
}

MainLoop::TimerId QtMainLoop::schedule(Duration delay, bool repeating, Task task) {
  TimerId id;
  {
    std::lock_guard lock(mutex_);
    if (closed_) return 0;
    id = nextId_++;
  }
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(std::max(delay, Duration::zero()));
  // QTimer lives on the main thread: create it there, even when scheduled from elsewhere.
  auto arm = [this, id, ms, repeating, task = std::move(task)]() mutable {
    auto* timer = new QTimer(context_.get());
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(!repeating);
    timer->setInterval(ms);
    QObject::connect(timer, &QTimer::timeout, context_.get(), [this, id, task]() {
      {
        std::lock_guard lock(mutex_);
        if (timers_.find(id) == timers_.end()) return;  // cancelled while queued
      }
      task();
      fire(id);
    });
    {
      std::lock_guard lock(mutex_);
      timers_[id] = timer;
    }
    timer->start();
  };
  // Timers armed through the queue keep their order with posted tasks.
  std::lock_guard lock(mutex_);
  if (closed_) return 0;
  timers_[id] = nullptr;  // reserved: a cancel before arming wins
  QMetaObject::invokeMethod(context_.get(), [this, id, arm = std::move(arm)]() mutable {
    {
      std::lock_guard lock(mutex_);
      if (timers_.find(id) == timers_.end()) return;
    }
    arm();
  }, Qt::QueuedConnection);
  return id;
}

void QtMainLoop::fire(TimerId id) {
  std::lock_guard lock(mutex_);
  auto it = timers_.find(id);
  if (it == timers_.end() || it->second == nullptr) return;
  if (it->second->isSingleShot()) {
    it->second->deleteLater();
    timers_.erase(it);
  }
}

void QtMainLoop::cancel(TimerId id) {
  QTimer* timer = nullptr;
  {
    std::lock_guard lock(mutex_);
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    timer = it->second;
    timers_.erase(it);
  }
  if (timer == nullptr) return;
  if (isMainThread()) {
    timer->stop();
    timer->deleteLater();
  } else {
    QMetaObject::invokeMethod(timer, [timer]() {
      timer->stop();
      timer->deleteLater();
    }, Qt::QueuedConnection);
  }
}

TimePoint QtMainLoop::now() const {
  return std::chrono::time_point_cast<Duration>(std::chrono::steady_clock::now());
}

bool QtMainLoop::isMainThread() const { return std::this_thread::get_id() == owner_; }

}  // namespace platform

#include "platform/core/QtMainLoop.h"

#include <QCoreApplication>
#include <QObject>
#include <QTimer>

#include <utility>

#if defined(__SANITIZE_THREAD__)
#define TOLVANE_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TOLVANE_THREAD_SANITIZER 1
#endif
#endif
#if defined(TOLVANE_THREAD_SANITIZER)
#include <mutex>
#endif

namespace platform {
namespace {

// Qt hands a queued call, and the event that carries it, to the receiving
// thread through its event queue, and ThreadSanitizer cannot see that queue's
// locking (Qt is not instrumented): the receiving thread's every use of them
// would be reported as a race with the posting thread. Under that sanitizer a
// call is therefore queued while this lock is held, and the call takes it
// before it runs and before it is destroyed, which gives the sanitizer the
// order Qt guarantees. The posting thread may itself destroy a call whose
// queuing failed, still holding the lock: hence recursive.
#if defined(TOLVANE_THREAD_SANITIZER)
std::recursive_mutex& handOverLock() {
  static std::recursive_mutex lock;
  return lock;
}
#endif

void awaitHandOver() {
#if defined(TOLVANE_THREAD_SANITIZER)
  std::lock_guard taken(handOverLock());
#endif
}

// A call queued to another thread; elsewhere than under ThreadSanitizer,
// just the call.
template <typename Call>
class HandedOver {
public:
  explicit HandedOver(Call call) : call_(std::move(call)) {}
  HandedOver(HandedOver&&) noexcept = default;
  HandedOver(const HandedOver&) = delete;
  HandedOver& operator=(const HandedOver&) = delete;
  HandedOver& operator=(HandedOver&&) = delete;
  ~HandedOver() { awaitHandOver(); }

  void operator()() {
    awaitHandOver();
    call_();
  }

private:
  Call call_;
};

// Runs `call` on `receiver`'s thread from its event loop.
template <typename Call>
void queue(QObject* receiver, Call call) {
#if defined(TOLVANE_THREAD_SANITIZER)
  std::lock_guard queuing(handOverLock());
#endif
  QMetaObject::invokeMethod(receiver, HandedOver<Call>(std::move(call)), Qt::QueuedConnection);
}

}  // namespace

QtMainLoop::QtMainLoop() : context_(std::make_unique<QObject>()), owner_(std::this_thread::get_id()) {}

QtMainLoop::~QtMainLoop() = default;

void QtMainLoop::post(Task task) {
  std::lock_guard lock(mutex_);
  if (closed_) return;
  queue(context_.get(), std::move(task));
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
  queue(context_.get(), [this, id, arm = std::move(arm)]() mutable {
    {
      std::lock_guard lock(mutex_);
      if (timers_.find(id) == timers_.end()) return;
    }
    arm();
  });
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
    queue(timer, [timer]() {
      timer->stop();
      timer->deleteLater();
    });
  }
}

TimePoint QtMainLoop::now() const {
  return std::chrono::time_point_cast<Duration>(std::chrono::steady_clock::now());
}

bool QtMainLoop::isMainThread() const { return std::this_thread::get_id() == owner_; }

}  // namespace platform

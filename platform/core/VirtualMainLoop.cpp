/*
 * Keeps all tasks and timers in one map ordered by deadline and then sequence, with a second map
 * from id to key so cancel can find an entry. Time moves only when runOneDue reaches a later
 * deadline or when advance sets the clock.
 */
#include "platform/core/VirtualMainLoop.h"

namespace platform {

VirtualMainLoop::VirtualMainLoop() : owner_(std::this_thread::get_id()) {}

MainLoop::TimerId VirtualMainLoop::insert(Duration delay, Duration interval, Task task) {
  std::lock_guard lock(mutex_);
  const TimerId id = nextId_++;
  // A negative delay is clamped so nothing lands before now_. The sequence number keeps equal
  // deadlines in scheduling order.
  const Key key{now_ + (delay < Duration::zero() ? Duration::zero() : delay), sequence_++};
  queue_.emplace(key, Entry{std::move(task), interval, id});
  keys_.emplace(id, key);
  return id;
}

void VirtualMainLoop::post(Task task) { insert(Duration::zero(), Duration::zero(), std::move(task)); }

MainLoop::TimerId VirtualMainLoop::scheduleOnce(Duration delay, Task task) {
  return insert(delay, Duration::zero(), std::move(task));
}

MainLoop::TimerId VirtualMainLoop::scheduleRepeating(Duration interval, Task task) {
  // A zero interval would fire forever within one instant.
  if (interval <= Duration::zero()) interval = Duration(1);
  return insert(interval, interval, std::move(task));
}

void VirtualMainLoop::cancel(TimerId id) {
  std::lock_guard lock(mutex_);
  auto it = keys_.find(id);
  // An unknown id, including a one-shot timer that has already fired, is ignored.
  if (it == keys_.end()) return;
  queue_.erase(it->second);
  keys_.erase(it);
}

TimePoint VirtualMainLoop::now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

bool VirtualMainLoop::isMainThread() const { return std::this_thread::get_id() == owner_; }

bool VirtualMainLoop::runOneDue(TimePoint limit) {
  Task task;
  {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) return false;
    auto first = queue_.begin();
    const TimePoint deadline = std::get<0>(first->first);
    if (deadline > limit) return false;
    // The clock jumps to the deadline, so the task sees the time it was due.
    if (deadline > now_) now_ = deadline;
    Entry entry = std::move(first->second);
    queue_.erase(first);
    keys_.erase(entry.id);
    if (entry.interval > Duration::zero()) {
      // Re-arm before running so that the task may cancel itself.
      const Key key{now_ + entry.interval, sequence_++};
      keys_.emplace(entry.id, key);
      // The next deadline counts from this firing: a timer with interval 10 first due at 10 is
      // next due at 20.
      queue_.emplace(key, Entry{entry.task, entry.interval, entry.id});
    }
    task = std::move(entry.task);
  }
  // Runs outside the lock, so the task can post, schedule or cancel without deadlocking on the
  // non-recursive mutex.
  task();
  return true;
}

int VirtualMainLoop::runUntilIdle() {
  int ran = 0;
  while (runOneDue(now())) ++ran;
  return ran;
}

int VirtualMainLoop::advance(Duration by) {
  const TimePoint target = now() + by;
  int ran = 0;
  while (runOneDue(target)) ++ran;
  std::lock_guard lock(mutex_);
  // For example, at 0 with timers at 5 and 12, advance(10) runs the first one at 5 and leaves the
  // clock at 10 with the other still pending.
  now_ = target;
  return ran;
}

bool VirtualMainLoop::runNext() {
  TimePoint deadline;
  {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) return false;
    deadline = std::get<0>(queue_.begin()->first);
  }
  while (runOneDue(deadline)) {
  }
  return true;
}

std::size_t VirtualMainLoop::pendingCount() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

}  // namespace platform

#include "platform/http/SerialTimerQueue.h"

namespace platform {

SerialTimerQueue::SerialTimerQueue() : thread_([this] { run(); }) {}

SerialTimerQueue::~SerialTimerQueue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void SerialTimerQueue::post(Task task) { insert(Duration::zero(), Duration::zero(), std::move(task)); }

MainLoop::TimerId SerialTimerQueue::scheduleOnce(Duration delay, Task task) {
  return insert(delay, Duration::zero(), std::move(task));
}

MainLoop::TimerId SerialTimerQueue::scheduleRepeating(Duration interval, Task task) {
  return insert(interval, interval, std::move(task));
}

void SerialTimerQueue::cancel(TimerId id) {
  std::lock_guard lock(mutex_);
  auto it = keys_.find(id);
  if (it == keys_.end()) return;
  queue_.erase(it->second);
  keys_.erase(it);
}

TimePoint SerialTimerQueue::now() const {
  return std::chrono::time_point_cast<Duration>(std::chrono::steady_clock::now());
}

bool SerialTimerQueue::isMainThread() const { return std::this_thread::get_id() == thread_.get_id(); }

MainLoop::TimerId SerialTimerQueue::insert(Duration delay, Duration interval, Task task) {
  TimerId id;
  {
    std::lock_guard lock(mutex_);
    id = nextId_++;
    Key key{now() + delay, sequence_++};
    queue_.emplace(key, Entry{std::move(task), interval, id});
    keys_.emplace(id, key);
  }
  changed_.notify_all();
  return id;
}

void SerialTimerQueue::run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (queue_.empty()) {
      changed_.wait(lock);
      continue;
    }
    auto first = queue_.begin();
    auto deadline = std::get<0>(first->first);
    if (now() < deadline) {
      changed_.wait_until(lock, deadline);
      continue;
    }
    Entry entry = std::move(first->second);
    queue_.erase(first);
    keys_.erase(entry.id);
    if (entry.interval > Duration::zero()) {
      // Re-armed before it runs, so that cancel() from inside the task works.
      Key key{deadline + entry.interval, sequence_++};
      queue_.emplace(key, Entry{entry.task, entry.interval, entry.id});
      keys_.emplace(entry.id, key);
    }
    lock.unlock();
    entry.task();
    lock.lock();
  }
}

}  // namespace platform

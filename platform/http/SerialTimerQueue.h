#pragma once
// Timers on one private thread of their own, in deadline order, one at a time:
// the real clock behind watchdogs that must fire while every other thread is
// blocked in a transfer. Tests use platform::VirtualMainLoop in its place.

#include "platform/core/MainLoop.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>

namespace platform {

class SerialTimerQueue final : public MainLoop {
public:
  SerialTimerQueue();
  // Stops the thread; timers still pending never fire.
  ~SerialTimerQueue() override;

  void post(Task task) override;
  TimerId scheduleOnce(Duration delay, Task task) override;
  TimerId scheduleRepeating(Duration interval, Task task) override;
  void cancel(TimerId id) override;
  TimePoint now() const override;
  // True on the queue's own thread.
  bool isMainThread() const override;

private:
  struct Entry {
    Task task;
    Duration interval{};
    TimerId id{};
  };
  using Key = std::tuple<TimePoint, std::uint64_t>;

  TimerId insert(Duration delay, Duration interval, Task task);
  void run();

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::map<Key, Entry> queue_;
  std::map<TimerId, Key> keys_;
  std::uint64_t sequence_ = 0;
  TimerId nextId_ = 1;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace platform

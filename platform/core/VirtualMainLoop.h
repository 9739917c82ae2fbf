#pragma once
// A main loop for tests: time stands still until the test advances it, and
// everything due runs on the test's own thread in a fixed order.

#include "platform/core/MainLoop.h"

#include <map>
#include <mutex>
#include <thread>
#include <tuple>

namespace platform {

class VirtualMainLoop final : public MainLoop {
public:
  VirtualMainLoop();

  void post(Task task) override;
  TimerId scheduleOnce(Duration delay, Task task) override;
  TimerId scheduleRepeating(Duration interval, Task task) override;
  void cancel(TimerId id) override;
  TimePoint now() const override;
  bool isMainThread() const override;

  // Runs everything due now, including work that due work posts, then returns
  // the number of tasks run. Call from the thread that created the loop.
  int runUntilIdle();

  // Moves time forward by `by`, firing every timer in deadline order (ties in
  // scheduling order) with the clock set to each deadline as it fires, then
  // runs what is due at the end. Returns the number of tasks run.
  int advance(Duration by);

  // Moves time to the next pending deadline and runs what is due there.
  // Returns false when nothing is pending.
  bool runNext();

  // Number of tasks and timers still waiting.
  std::size_t pendingCount() const;

private:
  struct Entry {
    Task task;
    Duration interval{};  // zero for one-shot
    TimerId id{};
  };
  // Ordered by (deadline, sequence): equal deadlines keep scheduling order.
  using Key = std::tuple<TimePoint, std::uint64_t>;

  TimerId insert(Duration delay, Duration interval, Task task);
  bool runOneDue(TimePoint limit);

  mutable std::mutex mutex_;
  std::map<Key, Entry> queue_;
  std::map<TimerId, Key> keys_;
  TimePoint now_{};
  std::uint64_t sequence_ = 0;
  TimerId nextId_ = 1;
  std::thread::id owner_;
};

}  // namespace platform

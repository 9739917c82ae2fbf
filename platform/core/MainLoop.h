#pragma once
// The application's main loop: the one thread that runs the coordinator, the
// windows, the overlays and every timer. Other threads hand work to it with post().

#include <chrono>
#include <cstdint>
#include <functional>

namespace platform {

// Monotonic time as the loop sees it. The real loop follows the steady clock;
// the virtual loop starts at zero and moves only when a test advances it.
using Duration = std::chrono::nanoseconds;
using TimePoint = std::chrono::time_point<std::chrono::steady_clock, Duration>;

class MainLoop {
public:
  using Task = std::function<void()>;
  using TimerId = std::uint64_t;

  virtual ~MainLoop() = default;

  // Runs `task` on the main thread after every task posted before it.
  // Thread-safe; never runs the task inline.
  virtual void post(Task task) = 0;

  // Runs `task` once on the main thread after `delay`. Timers with the same
  // deadline fire in the order they were scheduled. Thread-safe.
  virtual TimerId scheduleOnce(Duration delay, Task task) = 0;

  // Runs `task` every `interval` until cancelled. Thread-safe.
  virtual TimerId scheduleRepeating(Duration interval, Task task) = 0;

  // A cancelled timer never fires again, even if its deadline has passed and it
  // is queued. Cancelling an unknown or finished timer does nothing. Thread-safe.
  virtual void cancel(TimerId id) = 0;

  virtual TimePoint now() const = 0;

  // True on the thread that runs the loop.
  virtual bool isMainThread() const = 0;
};

}  // namespace platform

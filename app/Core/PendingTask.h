#pragma once
// A piece of the coordinator's work that waits on the main loop (a sleep, a
// loop of passes) and can be cancelled: cancelling ends the timer it waits on
// and makes every later step return at once. Main thread only.

#include "app/Core/AppState.h"
#include "platform/core/MainLoop.h"

#include <functional>
#include <memory>
#include <optional>

namespace tolvane {

struct AppState::PendingTask {
  bool cancelled = false;
  std::optional<platform::MainLoop::TimerId> timer;

  void cancel(platform::MainLoop& loop) {
    cancelled = true;
    if (timer) loop.cancel(*timer);
    timer.reset();
  }

  // Runs `step` after `delay` unless the task is cancelled or gone first.
  static void after(const std::shared_ptr<PendingTask>& task, platform::MainLoop& loop, platform::Duration delay,
                    std::function<void()> step) {
    if (task->cancelled) return;
    std::weak_ptr<PendingTask> weak = task;
    task->timer = loop.scheduleOnce(delay, [weak, step = std::move(step)] {
      auto task = weak.lock();
      if (!task || task->cancelled) return;
      task->timer.reset();
      step();
    });
  }
};

}  // namespace tolvane

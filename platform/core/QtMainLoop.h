#pragma once
// The real main loop: Qt's event loop on the thread that owns the
// QCoreApplication. Construct it on that thread, after the application object.
//
// Work finishing on other threads may still post to the loop while the
// program quits. The program therefore closes the loop (after which posts and
// timers are dropped) and keeps the object itself until the process ends.

#include "platform/core/MainLoop.h"

#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

class QObject;
class QTimer;

namespace platform {

class QtMainLoop final : public MainLoop {
public:
  QtMainLoop();
  ~QtMainLoop() override;

  void post(Task task) override;
  TimerId scheduleOnce(Duration delay, Task task) override;
  TimerId scheduleRepeating(Duration interval, Task task) override;
  void cancel(TimerId id) override;
  TimePoint now() const override;
  bool isMainThread() const override;

  // From now on posted tasks and new timers are dropped (scheduling returns
  // timer id 0) and no timer fires. Main thread.
  void close();

private:
  TimerId schedule(Duration delay, bool repeating, Task task);
  void fire(TimerId id);

  // Receives posted calls on the main thread; deleted with the loop.
  std::unique_ptr<QObject> context_;
  std::mutex mutex_;
  std::unordered_map<TimerId, QTimer*> timers_;  // owned through context_
  TimerId nextId_ = 1;
  bool closed_ = false;  // guarded by mutex_
  std::thread::id owner_;
};

}  // namespace platform

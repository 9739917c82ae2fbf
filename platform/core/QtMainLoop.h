#pragma once
// The real main loop: Qt's event loop on the thread that owns the
// QCoreApplication. Construct it on that thread, after the application object.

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

private:
  TimerId schedule(Duration delay, bool repeating, Task task);
  void fire(TimerId id);

  // Receives posted calls on the main thread; deleted with the loop.
  std::unique_ptr<QObject> context_;
  std::mutex mutex_;
  std::unordered_map<TimerId, QTimer*> timers_;  // owned through context_
  TimerId nextId_ = 1;
  std::thread::id owner_;
};

}  // namespace platform

#include "platform/http/SerialTimerQueue.h"
#include "tests/support/TimeLimit.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

using namespace platform;
using namespace std::chrono_literals;

TEST(SerialTimerQueueTests, RunsTasksOnItsOwnThreadInDeadlineOrder) {
  SerialTimerQueue queue;
  std::mutex mutex;
  std::condition_variable done;
  std::vector<int> order;
  bool onQueueThread = true;
  auto record = [&](int value) {
    return [&, value] {
      std::lock_guard lock(mutex);
      onQueueThread = onQueueThread && queue.isMainThread();
      order.push_back(value);
      done.notify_all();
    };
  };
  queue.scheduleOnce(20ms, record(3));
  queue.scheduleOnce(1ms, record(2));
  queue.post(record(1));
  std::unique_lock lock(mutex);
  ASSERT_TRUE(done.wait_for(lock, tolvane::test::timeLimit(10s), [&] { return order.size() == 3; }));
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(onQueueThread);
  EXPECT_FALSE(queue.isMainThread());
}

TEST(SerialTimerQueueTests, RepeatingTimerStopsWhenCancelledFromItsOwnTask) {
  SerialTimerQueue queue;
  std::mutex mutex;
  std::condition_variable done;
  int ticks = 0;
  MainLoop::TimerId id = 0;
  {
    std::lock_guard lock(mutex);
    id = queue.scheduleRepeating(1ms, [&] {
      std::lock_guard inner(mutex);
      if (++ticks == 3) queue.cancel(id);
      done.notify_all();
    });
  }
  std::unique_lock lock(mutex);
  ASSERT_TRUE(done.wait_for(lock, tolvane::test::timeLimit(10s), [&] { return ticks >= 3; }));
  // A cancelled timer is never re-armed: flush the queue and look again.
  lock.unlock();
  bool flushed = false;
  queue.scheduleOnce(5ms, [&] {
    std::lock_guard inner(mutex);
    flushed = true;
    done.notify_all();
  });
  lock.lock();
  ASSERT_TRUE(done.wait_for(lock, tolvane::test::timeLimit(10s), [&] { return flushed; }));
  EXPECT_EQ(ticks, 3);
}

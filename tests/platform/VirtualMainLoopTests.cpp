/*
 * Tests of a main loop whose clock moves only when the test calls advance() or runUntilIdle(), so
 * nothing runs until the test asks. They cover timers ordered by deadline and then by scheduling
 * order, posted work, and cancellation both from outside and from inside a task. They also cover
 * repeating timers that see the clock at their own deadline, and work posted from another thread.
 */
#include "platform/core/VirtualMainLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using platform::VirtualMainLoop;

TEST(VirtualMainLoop, TimersAtEqualDeadlinesFireInSchedulingOrder) {
  VirtualMainLoop loop;
  std::vector<std::string> fired;
  loop.scheduleOnce(100ms, [&] { fired.push_back("a"); });
  loop.scheduleOnce(50ms, [&] { fired.push_back("early"); });
  loop.scheduleOnce(100ms, [&] { fired.push_back("b"); });
  loop.post([&] { fired.push_back("posted"); });
  loop.scheduleOnce(100ms, [&] { fired.push_back("c"); });

  // At 99ms the posted task and the 50ms timer have run, but none of the three 100ms timers has;
  // the posted task runs before the earlier timer.
  loop.advance(99ms);
  EXPECT_EQ(fired, (std::vector<std::string>{"posted", "early"}));
  // The last millisecond brings all three 100ms timers in the order they were scheduled, with the
  // posted task not placed among them.
  loop.advance(1ms);
  EXPECT_EQ(fired, (std::vector<std::string>{"posted", "early", "a", "b", "c"}));
}

TEST(VirtualMainLoop, CancelledTimerNeverFires) {
  VirtualMainLoop loop;
  int fired = 0;
  auto once = loop.scheduleOnce(10ms, [&] { ++fired; });
  auto repeating = loop.scheduleRepeating(10ms, [&] { ++fired; });
  loop.cancel(once);
  loop.cancel(repeating);
  loop.cancel(12345);  // unknown ids are ignored
  loop.advance(1s);
  EXPECT_EQ(fired, 0);
  // Cancelled entries are removed, so after a whole second nothing is still pending.
  EXPECT_EQ(loop.pendingCount(), 0u);
}

TEST(VirtualMainLoop, TimerCancelledByEarlierTaskAtSameDeadlineDoesNotFire) {
  VirtualMainLoop loop;
  bool secondFired = false;
  platform::MainLoop::TimerId second = 0;
  // Both timers are due at 5ms; the first cancels the second through a reference, which by then
  // holds the id assigned on the next line.
  loop.scheduleOnce(5ms, [&] { loop.cancel(second); });
  second = loop.scheduleOnce(5ms, [&] { secondFired = true; });
  loop.advance(5ms);
  EXPECT_FALSE(secondFired);
}

TEST(VirtualMainLoop, RepeatingTimerFiresAtEachIntervalWithClockAtDeadline) {
  VirtualMainLoop loop;
  std::vector<platform::Duration> at;
  const auto start = loop.now();
  platform::MainLoop::TimerId id = 0;
  // The id is captured by reference so the callback can cancel its own timer after the third
  // firing, at 750ms.
  id = loop.scheduleRepeating(250ms, [&] {
    at.push_back(loop.now() - start);
    if (at.size() == 3) loop.cancel(id);
  });
  loop.advance(2s);
  EXPECT_EQ(at, (std::vector<platform::Duration>{250ms, 500ms, 750ms}));
  // The clock still reaches the full 2s after the timer is gone.
  EXPECT_EQ(loop.now() - start, 2s);
}

TEST(VirtualMainLoop, WorkPostedByTasksRunsInTheSameAdvance) {
  VirtualMainLoop loop;
  std::vector<int> order;
  loop.post([&] {
    order.push_back(1);
    loop.post([&] { order.push_back(3); });
  });
  loop.post([&] { order.push_back(2); });
  // The count is every task run: two posted from the test and one posted from inside the first,
  // which queues behind the task that pushes 2.
  EXPECT_EQ(loop.runUntilIdle(), 3);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(VirtualMainLoop, PostFromAnotherThreadRunsOnTheLoopThread) {
  VirtualMainLoop loop;
  bool ranOnMain = false;
  // The worker is not the loop's thread, yet the task it posts runs on the test thread during
  // runUntilIdle.
  std::thread worker([&] {
    EXPECT_FALSE(loop.isMainThread());
    loop.post([&] { ranOnMain = loop.isMainThread(); });
  });
  worker.join();
  // After join the task is surely queued, so this run finds it.
  loop.runUntilIdle();
  EXPECT_TRUE(ranOnMain);
}

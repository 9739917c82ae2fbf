/*
 * Runs QtMainLoop against a real QCoreApplication that is made once for the suite; each test
 * drives Qt's events through runUntil until its condition holds. The tests check that posts, even
 * from another thread, run on the main thread in posting order ahead of a later timer, that cancel
 * stops one-shot and repeating timers, that a closed loop drops work and hands out timer id 0, and
 * that now() never goes back.
 */
#include "platform/core/QtMainLoop.h"
#include "tests/support/TimeLimit.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

class QtMainLoopTest : public testing::Test {
protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "QtMainLoopTests";
    static char* argv[] = {name, nullptr};
    // Qt allows one QCoreApplication per process, and it needs argc and argv to outlive it; the
    // statics above do, and the instance is never deleted.
    if (QCoreApplication::instance() == nullptr) app_ = new QCoreApplication(argc, argv);
  }
  // Runs the Qt loop until `done` or a generous safety limit.
  static void runUntil(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + tolvane::test::timeLimit(10s);
    while (!done() && std::chrono::steady_clock::now() < limit)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  static inline QCoreApplication* app_ = nullptr;
};

TEST_F(QtMainLoopTest, PostedTasksAndTimersRunOnTheMainThreadInOrder) {
  platform::QtMainLoop loop;
  std::vector<std::string> order;
  loop.scheduleOnce(30ms, [&] { order.push_back("timer"); });
  loop.post([&] { order.push_back("first"); });
  // Joining before runUntil means this post is already queued behind "first" when events are
  // processed, while the 30 ms timer waits.
  std::thread worker([&] { loop.post([&] { order.push_back(loop.isMainThread() ? "second" : "wrong thread"); }); });
  worker.join();
  runUntil([&] { return order.size() == 3; });
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "timer"}));
}

TEST_F(QtMainLoopTest, CancelledTimersDoNotFireAndRepeatingTimersRepeat) {
  platform::QtMainLoop loop;
  int cancelledFired = 0;
  int ticks = 0;
  auto cancelled = loop.scheduleOnce(10ms, [&] { ++cancelledFired; });
  loop.cancel(cancelled);
  platform::MainLoop::TimerId repeating = 0;
  // The lambda captures repeating by reference, and no tick can run before runUntil processes
  // events, so it already holds the returned id when the third tick cancels.
  repeating = loop.scheduleRepeating(5ms, [&] {
    if (++ticks == 3) loop.cancel(repeating);
  });
  bool settled = false;
  // 100 ms gives a cancelled 10 ms timer, and 5 ms ticks past the third, time to fire if cancel
  // failed.
  loop.scheduleOnce(100ms, [&] { settled = true; });
  runUntil([&] { return settled; });
  EXPECT_EQ(cancelledFired, 0);
  EXPECT_EQ(ticks, 3);
}

TEST_F(QtMainLoopTest, ClosedLoopDropsPostsAndTimers) {
  platform::QtMainLoop loop;
  int ran = 0;
  loop.scheduleOnce(5ms, [&] { ++ran; });
  loop.scheduleRepeating(5ms, [&] { ++ran; });
  loop.close();
  std::thread worker([&] { loop.post([&] { ++ran; }); });
  worker.join();
  EXPECT_EQ(loop.scheduleOnce(1ms, [&] { ++ran; }), 0u);
  // A second loop's 50 ms timer keeps events processed long enough for the dropped 5 ms timers and
  // the post to have run had close not dropped them.
  platform::QtMainLoop witness;
  bool settled = false;
  witness.scheduleOnce(50ms, [&] { settled = true; });
  runUntil([&] { return settled; });
  EXPECT_EQ(ran, 0);
}

TEST_F(QtMainLoopTest, ClockIsMonotonic) {
  platform::QtMainLoop loop;
  const auto a = loop.now();
  const auto b = loop.now();
  EXPECT_LE(a, b);
}

}  // namespace

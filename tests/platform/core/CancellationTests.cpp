/*
 * Tests of a cancellation source and its tokens. A callback registered through a token runs once
 * on the first cancel, and one registered after cancellation runs at once. Dropping a registration
 * keeps its callback from running, and linked sources follow their parent. waitFor returns true
 * when another thread cancels and false when its time runs out.
 */
#include "platform/core/Cancellation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace platform;

TEST(CancellationTests, CallbacksRunOnceAndLateRegistrationsRunAtOnce) {
  CancellationSource source;
  int calls = 0;
  auto registration = source.token().onCancel([&] { ++calls; });
  EXPECT_FALSE(source.token().isCancelled());
  source.cancel();
  source.cancel();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(source.token().isCancelled());
  EXPECT_THROW(source.token().throwIfCancelled(), CancellationError);
  bool late = false;
  auto lateRegistration = source.token().onCancel([&] { late = true; });
  EXPECT_TRUE(late);
}

TEST(CancellationTests, UnregisteredCallbackNeverRuns) {
  CancellationSource source;
  bool called = false;
  { auto registration = source.token().onCancel([&] { called = true; }); }
  source.cancel();
  EXPECT_FALSE(called);
}

TEST(CancellationTests, LinkedSourceFollowsItsParentButNotTheOtherWay) {
  CancellationSource parent;
  // A source built from a parent's token is cancelled with the parent, but cancelling it, as with
  // other, never reaches the parent.
  CancellationSource child(parent.token());
  CancellationSource other(parent.token());
  other.cancel();
  EXPECT_FALSE(parent.isCancelled());
  parent.cancel();
  EXPECT_TRUE(child.isCancelled());
  EXPECT_FALSE(CancellationToken().isCancelled());
}

TEST(CancellationTests, WaitEndsWhenAnotherThreadCancels) {
  CancellationSource source;
  std::atomic<bool> waiting{false};
  std::thread canceller([&] {
    while (!waiting) std::this_thread::yield();
    source.cancel();
  });
  waiting = true;
  EXPECT_TRUE(source.token().waitFor(std::chrono::hours(1)));
  canceller.join();
  // Nobody cancels this fresh source, so the wait ends with false after a millisecond.
  EXPECT_FALSE(CancellationSource().token().waitFor(std::chrono::milliseconds(1)));
}

/*
 * Exercises AsyncStream, a pull-style queue between a producer and one reader. run starts the
 * producer with a Continuation to yield into and a stop token, while make returns a stream paired
 * with its own writer and an optional termination handler. next returns values in order and an
 * empty optional at the end; a producer's error is rethrown once before the end is reported.
 * Dropping the stream ends it, runs the termination handler, stops and joins any producer, and
 * then releases a held owner.
 */
#include "TessaroAudio/Shared/AsyncStream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tessaro {
namespace {

TEST(AsyncStreamTest, DeliversEveryValueInOrderThenTheEndOrTheError) {
  auto stream = AsyncStream<int>::run([](const AsyncStream<int>::Continuation& out, std::stop_token) {
    for (int i = 0; i < 1000; ++i) out.yield(i);
  });
  // After the last value, the end is reported on every further call.
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(stream.next(), i);
  EXPECT_EQ(stream.next(), std::nullopt);
  EXPECT_EQ(stream.next(), std::nullopt);

  auto failing = AsyncStream<int>::run([](const AsyncStream<int>::Continuation& out, std::stop_token) {
    out.yield(1);
    out.yield(2);
    throw std::runtime_error("generation broke");
  });
  EXPECT_EQ(failing.next(), 1);
  EXPECT_EQ(failing.next(), 2);
  EXPECT_THROW(
      {
        try {
          failing.next();
        } catch (const std::runtime_error& error) {
          EXPECT_STREQ(error.what(), "generation broke");
          throw;
        }
      },
      std::runtime_error);
  // The error is delivered once, and later reads see a plain end.
  EXPECT_EQ(failing.next(), std::nullopt);
}

TEST(AsyncStreamTest, AWriterOfItsOwnFinishesWithOrWithoutErrorAndLaterValuesAreDropped) {
  auto [stream, writer] = AsyncStream<std::string>::make();
  EXPECT_TRUE(writer.yield("a"));
  // finish with an error closes the writer, so further yields return false. The value already
  // queued is still read before the error.
  writer.finish(std::make_exception_ptr(std::logic_error("late")));
  EXPECT_TRUE(writer.isFinished());
  EXPECT_FALSE(writer.yield("b"));
  EXPECT_EQ(stream.next(), "a");
  EXPECT_THROW(stream.next(), std::logic_error);
  EXPECT_EQ(stream.next(), std::nullopt);
}

TEST(AsyncStreamTest, CancellingAWaitingReadEndsTheStreamAndStopsTheProducerAfterItsCurrentWork) {
  std::latch inWork(1);
  std::latch release(1);
  std::atomic<int> started{0};
  std::atomic<bool> sawStop{false};
  platform::CancellationSource reader;
  {
    auto stream = AsyncStream<int>::run([&](const AsyncStream<int>::Continuation& out, std::stop_token stop) {
      // The producer blocks inside value 1, so the cancel arrives while the reader is waiting on
      // it.
      for (int i = 0; !stop.stop_requested(); ++i) {
        ++started;
        if (i == 1) {
          inWork.count_down();
          release.wait();  // a model call that cannot be interrupted
        }
        out.yield(i);
      }
      sawStop = true;
    });
    EXPECT_EQ(stream.next(), 0);
    inWork.wait();
    std::thread canceller([&] { reader.cancel(); });
    // Cancelling a waiting read ends the stream with an empty result rather than an error. Later
    // reads stay at the end.
    EXPECT_EQ(stream.next(reader.token()), std::nullopt);  // not an error
    canceller.join();
    EXPECT_EQ(stream.next(reader.token()), std::nullopt);
    release.count_down();
  }  // dropping the stream joins the producer
  EXPECT_TRUE(sawStop);
  // Two starts show the producer finished its blocked work, saw the stop, and began no third
  // value.
  EXPECT_EQ(started, 2);
}

TEST(AsyncStreamTest, DroppingTheStreamRunsTheTerminationHandlerOnceAndTheWriterSeesTheEnd) {
  int terminations = 0;
  std::optional<AsyncStream<int>::Continuation> writer;
  {
    // The handler runs exactly once in both cases below: when the stream is dropped, and when a
    // cancelled read is followed by the drop. The surviving writer's yield returns false
    // afterwards.
    auto made = AsyncStream<int>::make([&] { ++terminations; });
    writer.emplace(made.second);
    EXPECT_TRUE(writer->yield(1));
  }
  EXPECT_EQ(terminations, 1);
  EXPECT_FALSE(writer->yield(2));

  // A cancelled read before the drop: still once.
  terminations = 0;
  {
    auto made = AsyncStream<int>::make([&] { ++terminations; });
    platform::CancellationSource cancelled;
    cancelled.cancel();
    made.second.yield(7);
    // A read with an already cancelled token returns the end even though value 7 is queued.
    EXPECT_EQ(made.first.next(cancelled.token()), std::nullopt);
    EXPECT_FALSE(made.second.yield(8));
  }
  EXPECT_EQ(terminations, 1);
}

TEST(AsyncStreamTest, AProducerThatNeverLooksAtTheStopIsStillJoinedWhenTheStreamIsDropped) {
  std::atomic<int> produced{0};
  {
    auto stream = AsyncStream<int>::run([&](const AsyncStream<int>::Continuation& out, std::stop_token) {
      for (int i = 0; i < 200; ++i) {
        out.yield(i);
        ++produced;
      }
    });
    EXPECT_EQ(stream.next(), 0);
  }
  // All 200 yields complete after the stream is gone. Yielding into a dropped stream therefore
  // does not block, and the join finishes.
  EXPECT_EQ(produced, 200);
}

TEST(AsyncStreamTest, AnOwnerHeldByTheStreamGoesWithItAfterTheTerminationHandler) {
  std::vector<std::string> events;
  struct Owner {
    std::vector<std::string>* events;
    ~Owner() { events->push_back("owner released"); }
  };
  std::weak_ptr<Owner> watch;
  {
    auto [stream, writer] = AsyncStream<int>::make([&] { events.push_back("terminated"); });
    auto owner = std::make_shared<Owner>(&events);
    watch = owner;
    // holdOwner keeps the shared pointer alive for the stream's life, and it follows a move. The
    // event order shows it is released only after the termination handler runs.
    stream.holdOwner(std::move(owner));
    AsyncStream<int> moved = std::move(stream);  // the owner moves with the stream
    writer.yield(1);
    EXPECT_EQ(moved.next(), 1);
    EXPECT_FALSE(watch.expired());
  }
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(events, (std::vector<std::string>{"terminated", "owner released"}));
}

}  // namespace
}  // namespace tessaro

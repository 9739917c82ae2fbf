/*
 * Tests the progress flow: ProgressEmitter opens a session, and a ProgressStream reads its values.
 * A session starts with 0 and clamps reports to the range 0 to 1. finishSession adds 1 and closes;
 * failSession ends the stream with its exception after the values already queued. Reports outside
 * a session do nothing. ensureSession returns the same stream while a session is open and a new
 * one after it closes or fails.
 */
#include "TessaroAudio/Shared/ProgressEmitter.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

namespace tessaro {
namespace {

// tryNext returns only what is queued now without waiting, so this collects the values so far.
std::vector<double> drain(ProgressStream stream) {
  std::vector<double> values;
  while (auto value = stream.tryNext()) values.push_back(*value);
  return values;
}

TEST(ProgressEmitterTest, SessionOpensWithZeroClampsAndFinishesWithOne) {
  ProgressEmitter emitter;
  emitter.report(0.5);  // no session: nothing, and nothing opens
  ProgressStream stream = emitter.ensureSession();
  EXPECT_EQ(emitter.ensureSession(), stream);
  for (double value : {0.25, 1.5, -2.0, 0.75}) emitter.report(value);
  emitter.finishSession();
  emitter.finishSession();  // closed: nothing
  emitter.report(0.9);      // closed: nothing

  // 1.5 is clamped to 1.0 and -2.0 to 0.0. The opening 0 and the finishing 1 bracket the reports.
  EXPECT_EQ(drain(stream), (std::vector<double>{0.0, 0.25, 1.0, 0.0, 0.75, 1.0}));
  EXPECT_EQ(stream.next(), std::nullopt);
  EXPECT_TRUE(stream.isExhausted());
}

TEST(ProgressEmitterTest, FailureEndsTheReaderWithTheErrorAndNoOne) {
  ProgressEmitter emitter;
  ProgressStream stream = emitter.ensureSession();
  emitter.report(0.4);
  emitter.failSession(std::make_exception_ptr(std::runtime_error("decoder failed")));

  // After a failure no 1 is added. The queued values come first, then the exception is thrown
  // once, and later reads give nullopt.
  EXPECT_EQ(stream.next(), 0.0);
  EXPECT_EQ(stream.next(), 0.4);
  try {
    stream.next();
    FAIL() << "the error did not reach the reader";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "decoder failed");
  }
  EXPECT_EQ(stream.next(), std::nullopt);
}

TEST(ProgressEmitterTest, NextSessionIsANewStreamStartingAtZero) {
  ProgressEmitter emitter;
  ProgressStream first = emitter.ensureSession();
  emitter.finishSession();
  ProgressStream second = emitter.ensureSession();
  EXPECT_FALSE(second == first);
  emitter.report(0.3);
  // The second session's 0.3 reaches only the second stream. The first keeps its closed 0, 1.
  EXPECT_EQ(drain(first), (std::vector<double>{0.0, 1.0}));
  EXPECT_EQ(drain(second), (std::vector<double>{0.0, 0.3}));

  emitter.failSession(std::make_exception_ptr(std::runtime_error("x")));
  ProgressStream third = emitter.ensureSession();
  EXPECT_FALSE(third == second);
  EXPECT_EQ(third.tryNext(), 0.0);
}

// next waits for values, so the reader loops until the session closes. 100 reports plus the
// opening 0 and the finishing 1 make 102 values.
TEST(ProgressEmitterTest, ReaderOnAnotherThreadSeesEveryValueInOrder) {
  ProgressEmitter emitter;
  ProgressStream stream = emitter.ensureSession();
  std::vector<double> seen;
  std::thread reader([&] {
    while (auto value = stream.next()) seen.push_back(*value);
  });
  for (int i = 1; i <= 100; ++i) emitter.report(i / 100.0);
  emitter.finishSession();
  reader.join();
  ASSERT_EQ(seen.size(), 102u);
  EXPECT_EQ(seen.front(), 0.0);
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i - 1], seen[i]);
  EXPECT_EQ(seen.back(), 1.0);
}

}  // namespace
}  // namespace tessaro

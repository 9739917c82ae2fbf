/*
 * Tests a bounded memo that maps a written text to its reading and calls the given reader only for
 * a text it does not hold. Repeated texts are read once, and a full memo starts afresh instead of
 * growing. A reader that throws leaves nothing stored, and concurrent callers each get the reading
 * of their own text. Each test counts reader calls through a captured counter, which tells a memo
 * hit from a fresh read.
 */
#include "textnorm/src/itn/ReadingMemo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

using textnorm::itn::ReadingMemo;

namespace {

TEST(ReadingMemo, AsksEachTextOnceAndGivesTheSameReading) {
  ReadingMemo memo(16);
  int asked = 0;
  const auto read = [&](std::string_view w) {
    ++asked;
    return "said " + std::string(w);
  };
  EXPECT_EQ(memo.get("12", read), "said 12");
  EXPECT_EQ(memo.get("12", read), "said 12");
  EXPECT_EQ(memo.get("7", read), "said 7");
  // "12" is asked twice and "7" once, so the second "12" comes from the memo and the reader runs
  // two times, not three.
  EXPECT_EQ(asked, 2);
}

TEST(ReadingMemo, StaysWithinItsBoundAndStillReadsRight) {
  ReadingMemo memo(2);
  int asked = 0;
  const auto read = [&](std::string_view w) {
    ++asked;
    return std::string(w) + "!";
  };
  for (const char* w : {"1", "2", "3", "1", "2", "3"}) EXPECT_EQ(memo.get(w, read), std::string(w) + "!");
  // Full at the third text, the memo started afresh: nothing is kept past
  // its bound, so the first texts were asked again.
  EXPECT_GT(asked, 3);
}

TEST(ReadingMemo, KeepsNothingWhenTheReadingFails) {
  ReadingMemo memo(4);
  int asked = 0;
  const auto failing = [&](std::string_view) -> std::string {
    ++asked;
    throw std::runtime_error("grammar damaged");
  };
  EXPECT_THROW(memo.get("5", failing), std::runtime_error);
  EXPECT_EQ(memo.get("5", [](std::string_view) { return std::string("five"); }), "five");
  // Only the throwing reader counts calls, and it ran once: the second get for "5" called the new
  // reader instead of giving back a stored failure.
  EXPECT_EQ(asked, 1);
}

TEST(ReadingMemo, GivesEveryThreadTheRightReading) {
  ReadingMemo memo(8);  // small, so threads also clear it under each other
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 500; ++i) {
        // (i * 7 + t) % 20 spreads the four threads over 20 texts, more than the bound of 8; for
        // example, t = 1 and i = 3 give "2".
        const std::string written = std::to_string((i * 7 + t) % 20);
        const std::string reading = memo.get(written, [](std::string_view w) { return "<" + std::string(w) + ">"; });
        if (reading != "<" + written + ">") ++wrong;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, 0);
}

}  // namespace

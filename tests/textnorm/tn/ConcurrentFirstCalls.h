#pragma once

// Eight threads released together make the first calls of a tagger whose
// table is built on first use; every thread must get the table's answers.

#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <functional>
#include <latch>
#include <string_view>
#include <thread>
#include <vector>

inline void expect_same_answers_under_concurrent_first_calls(
    const std::function<std::optional<std::string>(std::string_view)>& parse, const std::vector<TaggerCase>& cases) {
  constexpr int kThreads = 8;
  std::latch start(kThreads);
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      start.arrive_and_wait();
      for (int round = 0; round < 50; ++round) {
        for (const TaggerCase& c : cases) {
          if (parse(c.input) != c.spoken) wrong.fetch_add(1);
        }
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

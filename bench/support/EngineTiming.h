#pragma once
// Timing helpers shared by the engine benchmarks.

#include <chrono>
#include <thread>
#include <type_traits>

namespace tolvane::bench {

using Clock = std::chrono::steady_clock;

inline double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Runs `work` on a thread of its own, as the engines run each decode, and
// returns its result. No decode ever runs on a benchmark's main thread:
// OpenMP keeps a thread pool per calling thread, and a second pool beside the
// engine's would oversubscribe the cores and slow both sides down.
template <typename Work>
auto onFreshThread(Work work) {
  std::invoke_result_t<Work> result{};
  std::thread([&] { result = work(); }).join();
  return result;
}

}  // namespace tolvane::bench

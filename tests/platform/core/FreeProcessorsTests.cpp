// The free processors from the kernel's time counters: which processors and
// which counters count, this process's own time, and counters that cannot be
// read or that went backwards.

#include "platform/core/FreeProcessors.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {
namespace free_processors_tests {

using Clock = std::chrono::steady_clock;

// /proc/stat with the machine's sum first and one line per processor: busy[i]
// ticks of user time and idle[i] ticks of idle time, then other counters.
std::string procStat(const std::vector<std::uint64_t>& busy, const std::vector<std::uint64_t>& idle) {
  std::uint64_t busySum = 0;
  std::uint64_t idleSum = 0;
  std::string lines;
  for (std::size_t cpu = 0; cpu < busy.size(); ++cpu) {
    busySum += busy[cpu];
    idleSum += idle[cpu];
    lines += "cpu" + std::to_string(cpu) + " " + std::to_string(busy[cpu]) + " 0 0 " + std::to_string(idle[cpu]) +
             " 0 0 0 0 0 0\n";
  }
  return "cpu  " + std::to_string(busySum) + " 0 0 " + std::to_string(idleSum) + " 0 0 0 0 0 0\n" + lines +
         "intr 1 2 3\nctxt 99\nprocs_running 3\n";
}

// /proc/self/stat of a process whose name holds a space and a parenthesis,
// which has used `utime` + `stime` ticks.
std::string selfStat(std::uint64_t utime, std::uint64_t stime) {
  return "4242 (tolvane (voice) x) S 1 4242 4242 0 -1 4194304 100 0 0 0 " + std::to_string(utime) + " " +
         std::to_string(stime) + " 0 0 20 0 9 0 1000 0 0";
}

FreeProcessors::Reading reading(const std::vector<std::uint64_t>& busy, const std::vector<std::uint64_t>& idle,
                                std::uint64_t own, const std::vector<int>& allowed) {
  const auto parsed = FreeProcessors::parse(procStat(busy, idle), selfStat(own, 0), allowed, Clock::now());
  EXPECT_TRUE(parsed);
  return parsed.value_or(FreeProcessors::Reading{});
}

// Eight processors of which 4-7 are allowed; 100 ticks pass on each.
TEST(FreeProcessors, OtherProgramsBusyTimeTakesProcessorsAway) {
  const std::vector<int> allowed = {4, 5, 6, 7};
  const std::vector<std::uint64_t> start(8, 1000);
  struct Case {
    const char* what;
    std::vector<std::uint64_t> busy;  // of the 100 ticks, per processor
    std::uint64_t own;                // this process's ticks meanwhile
    int free;
  };
  const Case cases[] = {
      {"idle, and processors 0-3 busy", {100, 100, 100, 100, 0, 0, 0, 0}, 0, 4},
      {"three busy loops", {0, 0, 0, 0, 5, 100, 100, 100}, 0, 1},
      {"all four busy", {0, 0, 0, 0, 100, 100, 100, 100}, 0, 1},
      {"one busy loop and a little more", {0, 0, 0, 0, 10, 100, 5, 0}, 0, 3},
      {"half of two processors", {0, 0, 0, 0, 50, 50, 0, 0}, 0, 3},
      {"this process's own recognition", {0, 0, 0, 0, 100, 100, 100, 100}, 400, 4},
      {"this process's own and one other program", {0, 0, 0, 0, 100, 100, 100, 100}, 300, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint64_t> busy = start;
    std::vector<std::uint64_t> idle = start;
    for (std::size_t cpu = 0; cpu < busy.size(); ++cpu) {
      busy[cpu] += c.busy[cpu];
      idle[cpu] += 100 - c.busy[cpu];
    }
    EXPECT_EQ(FreeProcessors::freeBetween(reading(start, start, 50, allowed), reading(busy, idle, 50 + c.own, allowed)),
              c.free);
  }
}

TEST(FreeProcessors, CountersThatCannotBeUsedLeaveEveryProcessorFree) {
  const std::vector<int> two = {0, 1};
  EXPECT_FALSE(FreeProcessors::parse("", selfStat(1, 1), two, Clock::now()));
  EXPECT_FALSE(FreeProcessors::parse("cpu0 1 2\n", selfStat(1, 1), two, Clock::now()));
  EXPECT_FALSE(FreeProcessors::parse(procStat({1, 1}, {1, 1}), "4242 (cut", two, Clock::now()));
  EXPECT_FALSE(FreeProcessors::parse(procStat({1, 1}, {1, 1}), "4242 (short) S 1 2", two, Clock::now()));
  EXPECT_FALSE(FreeProcessors::parse(procStat({1, 1}, {1, 1}), selfStat(1, 1), {6, 7}, Clock::now()));

  const auto first = reading({10, 10}, {10, 10}, 0, two);
  EXPECT_EQ(first.processors, 2);
  EXPECT_EQ(first.busy, 20u);
  EXPECT_EQ(first.total, 40u);
  // No time passed, counters that went backwards, another set of processors.
  EXPECT_EQ(FreeProcessors::freeBetween(first, first), 2);
  EXPECT_EQ(FreeProcessors::freeBetween(reading({20, 20}, {20, 20}, 0, two), first), 2);
  EXPECT_EQ(FreeProcessors::freeBetween(reading({10}, {10}, 0, {0}), first), 2);
}

TEST(FreeProcessors, ThisMachineAnswersWithinTheAllowedProcessors) {
  FreeProcessors processors;
  const int first = processors.count();
  EXPECT_GE(first, 1);
  // A second reading at once gives the first answer again.
  EXPECT_EQ(processors.count(), first);
}

}  // namespace free_processors_tests
}  // namespace platform

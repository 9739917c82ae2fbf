#pragma once
// How many of the processors this process may run on the other programs of
// the machine have left free lately: a recognition computes with no more
// threads than that. ggml's threads wait for each other after every graph
// node, so one thread that shares its processor with a busy program holds
// all the others back; on the processors that are free they do not wait.
//
// Each reading compares the kernel's time counters of the allowed processors
// (/proc/stat) and of this process (/proc/self/stat) with the reading before
// it: the time the processors were busy, less this process's own, is the
// other programs' share. Readings closer together than `minimumInterval`
// give the last answer again; the first reading, and any the counters cannot
// give, count every allowed processor as free.
//
// Thread-safe.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace platform {

class FreeProcessors {
public:
  // The counters of one reading, in the kernel's clock ticks.
  struct Reading {
    std::chrono::steady_clock::time_point at;
    std::uint64_t busy = 0;     // the allowed processors' busy time, summed
    std::uint64_t total = 0;    // their busy and idle time, summed
    std::uint64_t own = 0;      // this process's time on any processor
    int processors = 0;         // the allowed processors found in the counters
  };

  static constexpr std::chrono::milliseconds minimumInterval{100};

  // The process's own counter of free processors.
  static FreeProcessors& shared();

  // The allowed processors that other programs left free since the last
  // reading, at least 1.
  int count();

  // Takes a reading now, so that the next count covers what other programs
  // do from here on (nothing when the last reading is more recent than
  // minimumInterval). Called when a dictation starts: the recognition after
  // its release counts the processors left free while the user spoke, not
  // since the dictation before.
  void look() { count(); }

  // A reading from the texts of /proc/stat and /proc/self/stat, counting the
  // processors whose numbers `allowed` holds; nothing when either text cannot
  // be read.
  static std::optional<Reading> parse(std::string_view procStat, std::string_view selfStat,
                                      const std::vector<int>& allowed, std::chrono::steady_clock::time_point at);

  // The free processors between two readings of the same processors: their
  // count less the other programs' busy time over the interval, rounded to
  // the nearest whole processor, at least 1.
  static int freeBetween(const Reading& before, const Reading& after);

private:
  std::mutex mutex_;
  std::optional<Reading> last_;  // guarded by mutex_
  int answer_ = 0;               // guarded by mutex_; 0 before the first reading
};

}  // namespace platform

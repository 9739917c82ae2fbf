#pragma once
// The clock the procedural views animate by: seconds since
// 2001-01-01 00:00:00 UTC, so every view drawn from the same instant shows
// the same phase and a rebuilt view keeps its phase.

#include <chrono>

namespace tolvane::kit {

inline double referenceSeconds(std::chrono::system_clock::time_point time) {
  // 978307200 s after the Unix epoch.
  constexpr std::chrono::seconds referenceDate{978307200};
  return std::chrono::duration<double>(time.time_since_epoch() - referenceDate).count();
}

}  // namespace tolvane::kit

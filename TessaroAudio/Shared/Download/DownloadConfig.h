#pragma once
// The settings of one download run.

#include <cstdint>

namespace tessaro {

struct DownloadConfig {
  // Idle limit of every file request, seconds: a request fails when nothing
  // arrives for this long. Not a limit on the whole transfer.
  double timeout = 1800.0;
  // Fewer bytes than this within one stall window cancels the transfer for a
  // retry; below 1 the stall watchdog is off.
  std::int64_t minStallBytes = 1048576;
  // Seconds; 0 or less turns the stall watchdog off.
  double stallWindow = 120.0;
  // Files of one folder fetched at once; below 1 counts as 1.
  int maxConcurrentFiles = 4;

  static DownloadConfig defaultConfig() { return {}; }
};

}  // namespace tessaro

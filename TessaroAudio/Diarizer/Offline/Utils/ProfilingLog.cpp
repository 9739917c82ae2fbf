/*
 * Writes profiling lines straight to standard error and measures elapsed steady-clock time.
 * emitProfileLog loops until the whole line is written and reports a failed write on the given
 * logger.
 */
#include "TessaroAudio/Diarizer/Offline/Utils/ProfilingLog.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tessaro {

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void emitProfileLog(std::string_view message, const AppLogger& profilingLogger) {
  const std::string line = "[Profiling] " + std::string(message) + "\n";
  std::size_t written = 0;
  // Partial writes continue from the first unwritten byte until the whole line is out.
  while (written < line.size()) {
    const ssize_t n = ::write(STDERR_FILENO, line.data() + written, line.size() - written);
    // A write interrupted by a signal is retried.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      profilingLogger.warning(std::string("Failed to write profiling log: ") + std::strerror(errno));
      return;
    }
    written += static_cast<std::size_t>(n);
  }
}

}  // namespace tessaro

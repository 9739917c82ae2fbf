/*
 * Formats each log entry as one line and writes it to standard error.
 */
#include "app/Shell/ConsoleLogSink.h"

#include <cstdio>
#include <string>

namespace tolvane {

void ConsoleLogSink::write(platform::LogLevel level, std::string_view subsystem, std::string_view category,
                           std::string_view message) {
  std::string line = "[";
  line += platform::logLevelName(level);
  line += "] [";
  line += subsystem;
  line += ':';
  line += category;
  line += "] ";
  line += message;
  line += '\n';
  // The line is built before locking. One fwrite and a flush under the lock keep lines from
  // different threads whole, never interleaved.
  std::lock_guard<std::mutex> guard(mutex_);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace tolvane

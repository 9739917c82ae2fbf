/*
 * Writes each log entry to the system log and, from warning upward, also as one formatted line to
 * a console descriptor. The process-wide default subsystem lives behind a mutex and is copied into
 * each logger when it is built. The console descriptor is an atomic so tests can redirect it from
 * any thread. Failures of the system log or of building a console line are swallowed, so logging
 * never throws into the caller.
 */
#include "TessaroAudio/Shared/AppLogger.h"

#include "platform/log/SystemLog.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <unistd.h>

namespace tessaro {

namespace {

std::mutex defaultSubsystemMutex;
// Function-local static, made on first use from packageSubsystem; every read and write goes
// through defaultSubsystemMutex.
std::string& defaultSubsystemStorage() {
  static std::string subsystem(AppLogger::packageSubsystem);
  return subsystem;
}

std::atomic<int> consoleDescriptor{STDERR_FILENO};

platform::LogLevel systemLogLevel(AppLogger::Level level) {
  switch (level) {
    case AppLogger::Level::debug: return platform::LogLevel::debug;
    case AppLogger::Level::info: return platform::LogLevel::info;
    case AppLogger::Level::notice: return platform::LogLevel::notice;
    case AppLogger::Level::warning: return platform::LogLevel::warning;
    case AppLogger::Level::error: return platform::LogLevel::error;
    case AppLogger::Level::fault: return platform::LogLevel::fault;
  }
  // Reached only for a Level value outside the six enumerators.
  return platform::LogLevel::info;
}

// Local wall-clock time as "HH:mm:ss.SSS" (24-hour clock).
std::string localTimeWithMilliseconds() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<int>(milliseconds < 0 ? milliseconds + 1000 : milliseconds));
  return text;
}

}  // namespace

std::optional<AppLogger::Level> AppLogger::levelFromRaw(int raw) {
  // Range check before the cast, since a cast alone would accept any int.
  if (raw < 0 || raw > 5) return std::nullopt;
  return static_cast<Level>(raw);
}

std::string_view AppLogger::consoleWord(Level level) {
  switch (level) {
    case Level::debug: return "DEBUG";
    case Level::info: return "INFO";
    case Level::notice: return "NOTICE";
    case Level::warning: return "WARN";
    case Level::error: return "ERROR";
    case Level::fault: return "FAULT";
  }
  return "INFO";
}

AppLogger::AppLogger(std::string category) : subsystem_(defaultSubsystem()), category_(std::move(category)) {}

AppLogger::AppLogger(std::string subsystem, std::string category)
    : subsystem_(std::move(subsystem)), category_(std::move(category)) {}

void AppLogger::log(Level level, std::string_view message) const {
  try {
    platform::systemLog()->write(systemLogLevel(level), subsystem_, category_, message);
  } catch (...) {
    // A failing log sink must not fail the component that logs.
  }
  // System log first, then the console, so warnings reach both in that order.
  if (level >= Level::warning) logToConsoleSynchronously(level, category_, message);
}

std::string AppLogger::defaultSubsystem() {
  std::lock_guard lock(defaultSubsystemMutex);
  // Returns a copy so the caller never holds a reference past the lock.
  return defaultSubsystemStorage();
}

void AppLogger::setDefaultSubsystem(std::string subsystem) {
  std::lock_guard lock(defaultSubsystemMutex);
  defaultSubsystemStorage() = std::move(subsystem);
}

int AppLogger::setConsoleDescriptor(int fileDescriptor) { return consoleDescriptor.exchange(fileDescriptor); }

std::string AppLogger::consoleLine(std::string_view time, Level level, std::string_view category,
                                   std::string_view message) {
  std::string line;
  // 32 extra bytes cover the fixed text (23 characters) plus the longest word (6), so the line is
  // built in one allocation.
  line.reserve(time.size() + category.size() + message.size() + 32);
  line += '[';
  line += time;
  line += "] [";
  line += consoleWord(level);
  line += "] [TessaroAudio.";
  line += category;
  line += "] ";
  line += message;
  line += '\n';
  return line;
}

void AppLogger::logToConsoleSynchronously(Level level, std::string_view category, std::string_view message) {
  std::string line;
  try {
    line = consoleLine(localTimeWithMilliseconds(), level, category, message);
  } catch (...) {
    return;  // out of memory: drop the line rather than fail the caller
  }
  const int descriptor = consoleDescriptor.load();
  // The whole line goes out in one write so concurrent lines never interleave;
  // only an interrupted or short write (rare, for a full pipe) continues.
  const char* data = line.data();
  std::size_t remaining = line.size();
  while (remaining > 0) {
    const ssize_t written = ::write(descriptor, data, remaining);
    if (written < 0) {
      if (errno == EINTR) continue;
      // Any other error abandons the rest of the line and reports on standard output instead.
      std::printf("Failed to write to stderr: %s\n", std::strerror(errno));
      std::fflush(stdout);
      return;
    }
    // A short write advances past the bytes written and retries with the rest.
    data += written;
    remaining -= static_cast<std::size_t>(written);
  }
}

}  // namespace tessaro

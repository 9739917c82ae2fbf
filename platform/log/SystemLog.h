#pragma once
// The system log: leveled messages with a subsystem and a category. The real
// sink is syslog (which the journal collects); tests install a capturing sink.

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class LogLevel { debug, info, notice, warning, error, fault };

std::string_view logLevelName(LogLevel level);  // "debug" … "fault"

class LogSink {
public:
  virtual ~LogSink() = default;
  // Thread-safe.
  virtual void write(LogLevel level, std::string_view subsystem, std::string_view category,
                     std::string_view message) = 0;
};

// Writes to syslog with the matching priority, as "[subsystem:category] message".
class SyslogSink final : public LogSink {
public:
  void write(LogLevel level, std::string_view subsystem, std::string_view category,
             std::string_view message) override;
};

// Keeps every entry in memory, for tests.
class CapturingLogSink final : public LogSink {
public:
  struct Entry {
    LogLevel level;
    std::string subsystem;
    std::string category;
    std::string message;
  };

  void write(LogLevel level, std::string_view subsystem, std::string_view category,
             std::string_view message) override;
  std::vector<Entry> entries() const;
  bool contains(std::string_view fragment) const;
  void clear();

private:
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
};

// The process-wide sink; syslog until a test installs another. Thread-safe.
std::shared_ptr<LogSink> systemLog();
void setSystemLog(std::shared_ptr<LogSink> sink);

}  // namespace platform

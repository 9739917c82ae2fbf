#include "platform/log/SystemLog.h"

#include <syslog.h>

namespace platform {

std::string_view logLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::debug: return "debug";
    case LogLevel::info: return "info";
    case LogLevel::notice: return "notice";
    case LogLevel::warning: return "warning";
    case LogLevel::error: return "error";
    case LogLevel::fault: return "fault";
  }
  return "unknown";
}

namespace {

int syslogPriority(LogLevel level) {
  switch (level) {
    case LogLevel::debug: return LOG_DEBUG;
    case LogLevel::info: return LOG_INFO;
    case LogLevel::notice: return LOG_NOTICE;
    case LogLevel::warning: return LOG_WARNING;
    case LogLevel::error: return LOG_ERR;
    case LogLevel::fault: return LOG_CRIT;
  }
  return LOG_INFO;
}

std::mutex sinkMutex;
std::shared_ptr<LogSink>& currentSink() {
  static std::shared_ptr<LogSink> sink = std::make_shared<SyslogSink>();
  return sink;
}

}  // namespace

void SyslogSink::write(LogLevel level, std::string_view subsystem, std::string_view category,
                       std::string_view message) {
  // Messages are passed as an argument, never as the format.
  syslog(syslogPriority(level), "[%.*s:%.*s] %.*s", static_cast<int>(subsystem.size()), subsystem.data(),
         static_cast<int>(category.size()), category.data(), static_cast<int>(message.size()), message.data());
}

void CapturingLogSink::write(LogLevel level, std::string_view subsystem, std::string_view category,
                             std::string_view message) {
  std::lock_guard lock(mutex_);
  entries_.push_back({level, std::string(subsystem), std::string(category), std::string(message)});
}

std::vector<CapturingLogSink::Entry> CapturingLogSink::entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

bool CapturingLogSink::contains(std::string_view fragment) const {
  std::lock_guard lock(mutex_);
  for (const auto& e : entries_)
    if (e.message.find(fragment) != std::string::npos) return true;
  return false;
}

void CapturingLogSink::clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

std::shared_ptr<LogSink> systemLog() {
  std::lock_guard lock(sinkMutex);
  return currentSink();
}

void setSystemLog(std::shared_ptr<LogSink> sink) {
  std::lock_guard lock(sinkMutex);
  currentSink() = sink ? std::move(sink) : std::make_shared<SyslogSink>();
}

}  // namespace platform

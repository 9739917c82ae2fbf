#pragma once
// A system log that writes every entry, debug included, to standard error as
// one line "[level] [subsystem:category] message". The application uses it
// instead of syslog when the variable TOLVANE_LOG is "stderr", to follow a
// dictation from a terminal. Thread-safe.

#include "platform/log/SystemLog.h"

#include <mutex>

namespace tolvane {

class ConsoleLogSink final : public platform::LogSink {
public:
  static constexpr const char* variable = "TOLVANE_LOG";

  void write(platform::LogLevel level, std::string_view subsystem, std::string_view category,
             std::string_view message) override;

private:
  std::mutex mutex_;
};

}  // namespace tolvane

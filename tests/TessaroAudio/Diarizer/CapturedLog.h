#pragma once
// The package's log captured for a test: entries kept in memory, console
// lines (warnings and errors) sent to /dev/null. Installed for the lifetime
// of the object.

#include "TessaroAudio/Shared/AppLogger.h"
#include "platform/log/SystemLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace tessaro::test {

class CapturedLog {
public:
  CapturedLog() {
    platform::setSystemLog(sink_);
    nullConsole_ = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    previousConsole_ = AppLogger::setConsoleDescriptor(nullConsole_);
  }
  ~CapturedLog() {
    AppLogger::setConsoleDescriptor(previousConsole_);
    ::close(nullConsole_);
    platform::setSystemLog(nullptr);
  }
  CapturedLog(const CapturedLog&) = delete;
  CapturedLog& operator=(const CapturedLog&) = delete;

  // Messages of this level and category, in order.
  std::vector<std::string> messages(platform::LogLevel level, const std::string& category) const {
    std::vector<std::string> found;
    for (const auto& entry : sink_->entries()) {
      if (entry.level == level && entry.category == category) found.push_back(entry.message);
    }
    return found;
  }
  bool contains(platform::LogLevel level, const std::string& category, const std::string& fragment) const {
    for (const auto& message : messages(level, category)) {
      if (message.find(fragment) != std::string::npos) return true;
    }
    return false;
  }

private:
  std::shared_ptr<platform::CapturingLogSink> sink_ = std::make_shared<platform::CapturingLogSink>();
  int nullConsole_ = -1;
  int previousConsole_ = 2;
};

}  // namespace tessaro::test

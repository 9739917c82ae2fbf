#pragma once
// Captures the speech package's log lines of one category for a test, and
// keeps warnings off the console while it runs.

#include "TessaroAudio/Shared/AppLogger.h"
#include "platform/log/SystemLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace tessaro::testing {

class SpeakerLogCapture {
public:
  explicit SpeakerLogCapture(std::string category) : category_(std::move(category)) {
    platform::setSystemLog(sink_);
    devNull_ = ::open("/dev/null", O_WRONLY);
    previousConsole_ = AppLogger::setConsoleDescriptor(devNull_);
  }
  ~SpeakerLogCapture() {
    AppLogger::setConsoleDescriptor(previousConsole_);
    ::close(devNull_);
    platform::setSystemLog(std::make_shared<platform::SyslogSink>());
  }
  SpeakerLogCapture(const SpeakerLogCapture&) = delete;
  SpeakerLogCapture& operator=(const SpeakerLogCapture&) = delete;

  // The messages of the category at that level, in order.
  std::vector<std::string> messages(platform::LogLevel level) const {
    std::vector<std::string> found;
    for (const auto& entry : sink_->entries()) {
      if (entry.level == level && entry.category == category_) found.push_back(entry.message);
    }
    return found;
  }
  bool logged(platform::LogLevel level, const std::string& message) const {
    for (const auto& text : messages(level)) {
      if (text == message) return true;
    }
    return false;
  }
  std::size_t count() const {
    std::size_t total = 0;
    for (const auto& entry : sink_->entries()) total += entry.category == category_ ? 1 : 0;
    return total;
  }
  void clear() { sink_->clear(); }

private:
  std::string category_;
  std::shared_ptr<platform::CapturingLogSink> sink_ = std::make_shared<platform::CapturingLogSink>();
  int devNull_ = -1;
  int previousConsole_ = -1;
};

}  // namespace tessaro::testing

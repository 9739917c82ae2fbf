#include "app/Engines/LibraryLog.h"

#include "platform/log/SystemLog.h"

#include <string>

namespace tolvane::libraryLog {

namespace {

constexpr std::string_view applicationSubsystem = "Tolvane Voice";

// The stop flag of the computation the current thread runs, if any.
thread_local const std::atomic<bool>* computationStop = nullptr;

}  // namespace

ComputationScope::ComputationScope(const std::atomic<bool>& stopRequested) : outer_(computationStop) {
  computationStop = &stopRequested;
}

ComputationScope::~ComputationScope() { computationStop = outer_; }

void forward(ggml_log_level level, const char* text, void* category) {
  // Every allocation is reported at info level; only warnings and errors are
  // worth the log.
  if (level != GGML_LOG_LEVEL_ERROR && level != GGML_LOG_LEVEL_WARN) return;
  std::string message = text ? text : "";
  while (!message.empty() && message.back() == '\n') message.pop_back();
  const std::string_view categoryName = category ? static_cast<const char*>(category) : "";
  if (computationStop != nullptr && computationStop->load()) {
    platform::systemLog()->write(platform::LogLevel::debug, applicationSubsystem, categoryName,
                                 std::string(voidedPrefix) + message);
    return;
  }
  platform::systemLog()->write(level == GGML_LOG_LEVEL_ERROR ? platform::LogLevel::error : platform::LogLevel::warning,
                               applicationSubsystem, categoryName, message);
}

}  // namespace tolvane::libraryLog

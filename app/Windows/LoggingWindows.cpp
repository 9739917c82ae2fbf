#include "app/Windows/LoggingWindows.h"

#include "platform/log/SystemLog.h"

#include <string>

namespace tolvane {
namespace {

void note(const std::string& message) {
  platform::systemLog()->write(platform::LogLevel::info, "Tolvane Voice", "Windows", message);
}

}  // namespace

void LoggingLaunchWindowController::show(AppState&) {
  shown_ = true;
  note("warm-up window shown");
}

void LoggingLaunchWindowController::dismiss() {
  if (!shown_) return;
  shown_ = false;
  note("warm-up window dismissed");
}

void LoggingOnboardingController::show() {
  shown_ = true;
  note("permissions window shown");
}

void LoggingOnboardingController::close() {
  shown_ = false;
  note("permissions window closed");
}

void LoggingPreferencesController::show() { note("preferences window shown"); }

}  // namespace tolvane

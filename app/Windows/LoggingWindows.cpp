/*
 * Asking the preferences window to show writes one info-level line to the system log under
 * "Windows"; nothing is displayed.
 */
#include "app/Windows/LoggingWindows.h"

#include "platform/log/SystemLog.h"

#include <string>

namespace tolvane {
namespace {

void noteWindow(const std::string& message) {
  platform::systemLog()->write(platform::LogLevel::info, "Tolvane Voice", "Windows", message);
}

}  // namespace

void LoggingPreferencesController::show() { noteWindow("preferences window shown"); }

}  // namespace tolvane

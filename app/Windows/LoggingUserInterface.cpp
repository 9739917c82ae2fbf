/*
 * Builds the overlay and preferences controllers as logging classes and answers alerts by writing
 * to the system log. Every factory ignores the settings or app state it is given.
 */
#include "app/Windows/LoggingUserInterface.h"

#include "app/Overlays/LoggingOverlays.h"
#include "app/Windows/LoggingWindows.h"
#include "platform/log/SystemLog.h"

namespace tolvane {

std::unique_ptr<HUDController> LoggingUserInterface::makeHUD(AppSettings&) {
  return std::make_unique<LoggingHUDController>();
}

std::unique_ptr<TranscriptPanelController> LoggingUserInterface::makeTranscriptPanel(AppSettings&) {
  return std::make_unique<LoggingTranscriptPanelController>();
}

std::unique_ptr<ErrorToastController> LoggingUserInterface::makeErrorToast(AppSettings&) {
  return std::make_unique<LoggingErrorToastController>();
}

std::unique_ptr<ThrowController> LoggingUserInterface::makeThrow(AppSettings&) {
  return std::make_unique<LoggingThrowController>();
}

std::unique_ptr<PreferencesController> LoggingUserInterface::makePreferences(std::weak_ptr<AppState>) {
  return std::make_unique<LoggingPreferencesController>();
}

// Logs the alert's message at notice level and returns 0, the index given back as the answer.
std::size_t LoggingUserInterface::runAlert(const Alert& alert) {
  platform::systemLog()->write(platform::LogLevel::notice, "Tolvane Voice", "Windows",
                               "alert: " + alert.messageText + " (answered with its default button)");
  return 0;
}

}  // namespace tolvane

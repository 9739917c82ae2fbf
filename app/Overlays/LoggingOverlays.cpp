#include "app/Overlays/LoggingOverlays.h"

#include "platform/log/SystemLog.h"

namespace tolvane {
namespace {

// This carries every entry except the failure notice, so a change of level or category here moves
// all of those entries at once.
void note(const std::string& message) {
  platform::systemLog()->write(platform::LogLevel::debug, "Tolvane Voice", "Overlays", message);
}

}  // namespace

void LoggingHUDController::update(const EngineState& state) { note("display: " + state.statusLine()); }

// Levels arrive for every capture buffer, about ten times a second: too many to log.
void LoggingHUDController::setLevel(float) {}

void LoggingHUDController::setSlow(bool slow) { note(slow ? "display pace: slow" : "display pace: normal"); }

void LoggingTranscriptPanelController::update(const EngineState& state) { note("transcript panel: " + state.statusLine()); }

void LoggingTranscriptPanelController::setSlow(bool slow) {
  note(slow ? "transcript panel: slow" : "transcript panel: normal pace");
}

void LoggingTranscriptPanelController::setDraft(const std::string& text) {
  note("transcript panel: text of " + std::to_string(text.size()) + " bytes");
}

void LoggingErrorToastController::show(const std::string& message) {
  // This is the only entry above debug level.
  platform::systemLog()->write(platform::LogLevel::notice, "Tolvane Voice", "Overlays", "failure notice: " + message);
}

void LoggingErrorToastController::dismiss() { note("failure notice dismissed"); }

// Returning false leaves no flight under way, so the coordinator has nothing to wait for.
// `armImpact` answers 0 here in any case.
bool LoggingThrowController::launch() {
  note("throw: no animation to launch");
  return false;
}

}  // namespace tolvane

/*
 * Maps each dictation state to the menu's status text and symbol name, and tells whether a
 * dictation is under way.
 */
#include "app/Core/EngineState.h"

namespace tolvane {

std::string EngineState::statusLine() const {
  switch (kind_) {
    case Kind::idle:
      return "Idle";
    case Kind::listening:
      return "Tolvane Listening…";
    case Kind::transcribing:
      return "Dizuruvi Transcribing…";
    case Kind::injecting:
      return "Materializing Text…";
    case Kind::error:
      return "Error: " + message_;
  }
  // Reached only for a value outside the enumerators, and yields an empty line.
  return {};
}

const char* EngineState::symbolName() const {
  switch (kind_) {
    case Kind::idle:
      return "waveform";
    case Kind::listening:
      return "waveform.badge.mic";
    case Kind::transcribing:
      return "waveform.path.ecg";
    case Kind::injecting:
      return "text.cursor";
    case Kind::error:
      return "exclamationmark.triangle";
  }
  return "";
}

// Idle and error both count as not busy.
bool EngineState::isBusy() const {
  return kind_ == Kind::listening || kind_ == Kind::transcribing || kind_ == Kind::injecting;
}

}  // namespace tolvane

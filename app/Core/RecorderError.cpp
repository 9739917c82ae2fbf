/*
 * Builds each recorder error with its kind and the sentence the user sees. An empty device name is
 * replaced by a generic phrase that reads correctly in that message's position.
 */
#include "app/Core/RecorderError.h"

#include "app/Core/CaptureAudit.h"

namespace tolvane {

RecorderError RecorderError::silentInput(const std::string& deviceName) {
  // The fallback is capitalised because the name opens the message; "" becomes "The selected
  // microphone sent no sound…".
  const std::string name = deviceName.empty() ? "The selected microphone" : deviceName;
  return {Kind::silentInput, name + " sent no sound. Check that it is the right input and that its level is up."};
}

RecorderError RecorderError::deviceUnavailable(const std::string& deviceName) {
  const std::string name = deviceName.empty() ? "the selected input" : deviceName;
  return {Kind::deviceUnavailable, name + " is not available for recording."};
}

// `detail` is appended as given, so the caller's wording reaches the user after the fixed prefix.
RecorderError RecorderError::fileWrite(const std::string& detail) {
  return {Kind::fileWrite, "Failed writing WAV buffer: " + detail};
}

RecorderError RecorderError::converterUnavailable() {
  return {Kind::converterUnavailable, "Could not build the 16 kHz audio converter."};
}

// The text is whatever CaptureAudit::tooShortMessage holds, so this error and that check show the
// same words.
RecorderError RecorderError::noSamples() { return {Kind::noSamples, CaptureAudit::tooShortMessage}; }

RecorderError RecorderError::deviceLost(const std::string& deviceName) {
  const std::string name = deviceName.empty() ? "The microphone" : deviceName;
  return {Kind::deviceLost, name + " stopped sending sound, so the recording ended."};
}

}  // namespace tolvane

/*
 * Factories for each kind of OfflineDiarizationError. Each keeps the caller's text as the payload
 * and builds the what() description by prefixing a fixed phrase to it, so equality compares kind
 * and payload but not the description.
 */
#include "TessaroAudio/Diarizer/Offline/Core/OfflineDiarizationError.h"

namespace tessaro {

OfflineDiarizationError OfflineDiarizationError::modelNotLoaded(const std::string& text) {
  return {Kind::modelNotLoaded, text, "Model not loaded: " + text};
}

OfflineDiarizationError OfflineDiarizationError::invalidConfiguration(const std::string& text) {
  return {Kind::invalidConfiguration, text, "Invalid configuration: " + text};
}

OfflineDiarizationError OfflineDiarizationError::invalidBatchSize(const std::string& text) {
  return {Kind::invalidBatchSize, text, "Invalid batch size: " + text};
}

OfflineDiarizationError OfflineDiarizationError::processingFailed(const std::string& text) {
  return {Kind::processingFailed, text, "Processing failed: " + text};
}

OfflineDiarizationError OfflineDiarizationError::exportFailed(const std::string& text) {
  return {Kind::exportFailed, text, "Failed to export data: " + text};
}

OfflineDiarizationError OfflineDiarizationError::noSpeechDetected() {
  // The one kind built with an empty payload; its description is the fixed sentence alone.
  return {Kind::noSpeechDetected, {}, "No speech detected in audio"};
}

}  // namespace tessaro

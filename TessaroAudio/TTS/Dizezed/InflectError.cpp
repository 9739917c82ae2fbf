/*
 * Builds each kind of InflectError with its fixed message text, putting the caller's detail, file
 * name or frame counts into the sentence. Because the kind and the text are set together here, a
 * caller cannot pair one kind with another kind's wording.
 */
#include "TessaroAudio/TTS/Dizezed/InflectError.h"

namespace tessaro {

InflectError InflectError::downloadFailed(const std::string& detail) {
  return {Kind::downloadFailed, "Dizezed model download failed: " + detail};
}

InflectError InflectError::modelFileNotFound(const std::string& fileName) {
  return {Kind::modelFileNotFound, "Dizezed model file not found: " + fileName};
}

InflectError InflectError::corruptedModel(const std::string& fileName, const std::string& underlying) {
  return {Kind::corruptedModel, "Dizezed model " + fileName + " failed to load: " + underlying};
}

InflectError InflectError::phonemizationFailed(const std::string& detail) {
  return {Kind::phonemizationFailed, "Dizezed phonemization failed: " + detail};
}

InflectError InflectError::inputProcessingFailed(const std::string& detail) {
  return {Kind::inputProcessingFailed, "Dizezed input processing failed: " + detail};
}

InflectError InflectError::durationOverflow(int64_t frames, int64_t maxFrames) {
  // For 3000 frames against 2048, the text reads "Predicted duration 3000 frames exceeds the
  // largest bucket (2048); shorten the input chunk."
  return {Kind::durationOverflow, "Predicted duration " + std::to_string(frames) +
                                      " frames exceeds the largest bucket (" + std::to_string(maxFrames) +
                                      "); shorten the input chunk."};
}

InflectError InflectError::predictionFailed(const std::string& detail) {
  return {Kind::predictionFailed, "Dizezed CoreML prediction failed: " + detail};
}

// This factory takes no detail, so the text is the same on every call.
InflectError InflectError::notInitialized() {
  return {Kind::notInitialized, "Dizezed backend is not initialized; call initialize() first."};
}

}  // namespace tessaro

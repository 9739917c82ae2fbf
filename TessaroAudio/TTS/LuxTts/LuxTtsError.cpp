/*
 * Builds each LuxTtsError case by pairing its Kind with a fixed message prefix and the caller's
 * detail. what() therefore carries the whole user-facing text, while kind() lets callers branch
 * without parsing it. Every factory goes through the private constructor.
 */
#include "TessaroAudio/TTS/LuxTts/LuxTtsError.h"

namespace tessaro {

LuxTtsError LuxTtsError::downloadFailed(const std::string& detail) {
  return {Kind::downloadFailed, "LuxTTS model download failed: " + detail};
}

LuxTtsError LuxTtsError::modelFileNotFound(const std::string& fileName) {
  return {Kind::modelFileNotFound, "LuxTTS model file not found: " + fileName};
}

LuxTtsError LuxTtsError::corruptedModel(const std::string& fileName, const std::string& underlying) {
  return {Kind::corruptedModel, "LuxTTS model " + fileName + " failed to load: " + underlying};
}

LuxTtsError LuxTtsError::tokenizerFailed(const std::string& detail) {
  return {Kind::tokenizerFailed, "LuxTTS tokenizer failure: " + detail};
}

LuxTtsError LuxTtsError::invalidPromptAudio(const std::string& detail) {
  return {Kind::invalidPromptAudio, "LuxTTS prompt audio invalid: " + detail};
}

LuxTtsError LuxTtsError::inputTooLong(const std::string& detail) {
  return {Kind::inputTooLong, "LuxTTS input exceeds the fixed CoreML shape bucket: " + detail};
}

// Both counts are printed in decimal: 40 and 55 give "features length 40 < token count 55 yields <
// 1 frame per token…".
LuxTtsError LuxTtsError::degenerateDuration(int featuresLength, int tokensCount) {
  return {Kind::degenerateDuration,
          "LuxTTS duration estimate is degenerate: features length " + std::to_string(featuresLength) +
              " < token count " + std::to_string(tokensCount) +
              " yields < 1 frame per token, which would collapse every frame onto the pad slot (prompt too short or "
              "too many tokens)"};
}

LuxTtsError LuxTtsError::inferenceFailed(const std::string& stage, const std::string& underlying) {
  return {Kind::inferenceFailed, "LuxTTS inference failed at " + stage + ": " + underlying};
}

// The only case with no caller detail: its text is fixed.
LuxTtsError LuxTtsError::notInitialized() {
  return {Kind::notInitialized, "LuxTTS is not initialized. Call initialize() first."};
}

}  // namespace tessaro

#include "app/Engines/WhisperError.h"

#include <utility>

namespace tolvane {

WhisperError::WhisperError(Kind kind, std::string detail, std::string message)
    : kind_(kind), detail_(std::move(detail)), message_(std::move(message)) {}

WhisperError WhisperError::modelMissing(const std::string& path) {
  return {Kind::modelMissing, path, "Model file not found at " + path + "."};
}

WhisperError WhisperError::loadFailed(const std::string& path) {
  return {Kind::loadFailed, path, "Failed to load the Whisper model at " + path + "."};
}

WhisperError WhisperError::noAudio() { return {Kind::noAudio, "", "No audio to transcribe."}; }

// A decode that fails is not a load failure: the model is loaded and stays so.
WhisperError WhisperError::decodeFailed(int code) {
  const std::string detail = std::to_string(code);
  return {Kind::decodeFailed, detail, "Whisper could not transcribe the audio: whisper_full returned " + detail + "."};
}

}  // namespace tolvane

/*
 * Builds each AsrModelsError kind with its fixed user-facing message, keeping the raw argument as
 * detail() so callers can read it without parsing what().
 */
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/AsrModelsError.h"

namespace tessaro {

// The detail is the name only; the location appears only in the message.
AsrModelsError AsrModelsError::modelNotFound(const std::string& name, const std::filesystem::path& location) {
  return {Kind::modelNotFound, "ASR model '" + name + "' not found at: " + location.string(), name};
}

AsrModelsError AsrModelsError::downloadFailed(const std::string& message) {
  return {Kind::downloadFailed, "Failed to download ASR models: " + message, message};
}

AsrModelsError AsrModelsError::loadingFailed(const std::string& message) {
  return {Kind::loadingFailed, "Failed to load ASR models: " + message, message};
}

AsrModelsError AsrModelsError::modelCompilationFailed(const std::string& message) {
  return {Kind::modelCompilationFailed,
          "Failed to compile ASR models: " + message + ". Try deleting the models and re-downloading.", message};
}

}  // namespace tessaro

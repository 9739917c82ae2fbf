/*
 * Builds each kind of ParakeetError with the detail its Kind names and the notice text that what()
 * returns, handing all three to the private constructor by brace initialization.
 */
#include "app/Engines/ParakeetError.h"

#include <utility>

namespace tolvane {

ParakeetError::ParakeetError(Kind kind, std::string detail, std::string message)
    : kind_(kind), detail_(std::move(detail)), message_(std::move(message)) {}

ParakeetError ParakeetError::modelMissing(const std::string& path) {
  // The path serves twice, as the detail and inside the notice text.
  return {Kind::modelMissing, path, "Parakeet model file not found at " + path + "."};
}

ParakeetError ParakeetError::modelInvalid(const std::string& path, const std::string& reason) {
  return {Kind::modelInvalid, path,
          "The Parakeet model file at " + path + " cannot be used: " + reason + ". Download it again."};
}

ParakeetError ParakeetError::loadFailed(const std::string& path) {
  return {Kind::loadFailed, path, "Failed to load the Parakeet model at " + path + "."};
}

// The model stays loaded: a failed recognition says nothing about the file.
ParakeetError ParakeetError::decodeFailed(int code) {
  // The code is written once in decimal and used as both detail and message, so decodeFailed(-1)
  // gives detail "-1".
  const std::string detail = std::to_string(code);
  return {Kind::decodeFailed, detail, "Parakeet could not transcribe the audio: parakeet_full returned " + detail + "."};
}

}  // namespace tolvane

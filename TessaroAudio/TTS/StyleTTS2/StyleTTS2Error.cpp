/*
 * Builds each StyleTTS2Error kind with its fixed English message. Every message names StyleTTS2,
 * and arguments are inserted as given, with no quoting or trimming.
 */
#include "TessaroAudio/TTS/StyleTTS2/StyleTTS2Error.h"

#include "TessaroAudio/TTS/StyleTTS2/StyleTTS2Constants.h"

#include <algorithm>

namespace tessaro {

StyleTTS2Error StyleTTS2Error::modelFileNotFound(const std::string& name) {
  return {Kind::modelFileNotFound, "StyleTTS2 model file not found: " + name};
}

StyleTTS2Error StyleTTS2Error::corruptedModel(const std::string& name, const std::string& underlying) {
  // Example: ("bert.mlmodelc", "bad header") gives "StyleTTS2 model appears corrupted:
  // bert.mlmodelc (bad header)".
  return {Kind::corruptedModel, "StyleTTS2 model appears corrupted: " + name + " (" + underlying + ")"};
}

StyleTTS2Error StyleTTS2Error::downloadFailed(const std::string& detail) {
  return {Kind::downloadFailed, "StyleTTS2 download failed: " + detail};
}

StyleTTS2Error StyleTTS2Error::unsupportedReferenceAudio(const std::string& detail) {
  return {Kind::unsupportedReferenceAudio, "StyleTTS2 reference audio could not be loaded: " + detail};
}

// Example: (300, 256) gives "Text produced 300 tokens; StyleTTS2 max bucket holds 256."; maxLength
// comes from the caller, not from the bucket list.
StyleTTS2Error StyleTTS2Error::textTooLong(long long tokenCount, long long maxLength) {
  return {Kind::textTooLong, "Text produced " + std::to_string(tokenCount) + " tokens; StyleTTS2 max bucket holds " +
                                 std::to_string(maxLength) + "."};
}

StyleTTS2Error StyleTTS2Error::noBucketAvailable(long long tokenCount) {
  const auto& sizes = StyleTTS2Constants::bucketTokenSizes;
  // Searching for the largest keeps the text right for any order of bucketTokenSizes; with 300
  // tokens the message ends "(max bucket = 256).".
  const int largest = sizes.empty() ? 0 : *std::max_element(sizes.begin(), sizes.end());
  return {Kind::noBucketAvailable, "No StyleTTS2 token-axis bucket fits " + std::to_string(tokenCount) +
                                       " tokens (max bucket = " + std::to_string(largest) + ")."};
}

StyleTTS2Error StyleTTS2Error::phonemizationFailed(const std::string& detail) {
  return {Kind::phonemizationFailed, "StyleTTS2 phonemization failed: " + detail};
}

StyleTTS2Error StyleTTS2Error::inferenceFailed(const std::string& stage, const std::string& underlying) {
  // Example: ("decoder", "out of memory") gives "StyleTTS2 decoder inference failed: out of
  // memory".
  return {Kind::inferenceFailed, "StyleTTS2 " + stage + " inference failed: " + underlying};
}

StyleTTS2Error StyleTTS2Error::invalidTensorShape(const std::string& stage, const std::string& expected,
                                                  const std::string& got) {
  return {Kind::invalidTensorShape,
          "StyleTTS2 " + stage + " tensor shape mismatch: expected " + expected + ", got " + got};
}

StyleTTS2Error StyleTTS2Error::notInitialized() {
  return {Kind::notInitialized, "StyleTTS2 manager has not been initialized. Call initialize() first."};
}

}  // namespace tessaro

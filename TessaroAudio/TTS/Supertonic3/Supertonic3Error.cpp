/*
 * Each factory pairs one Kind with a message made of a fixed prefix and the caller's details. The
 * message goes to std::runtime_error, so what() returns it unchanged. The brace returns reach the
 * private constructor because static members have access to it.
 */
#include "TessaroAudio/TTS/Supertonic3/Supertonic3Error.h"

#include "TessaroAudio/TTS/Supertonic3/Supertonic3Constants.h"
#include "platform/ml/MultiArray.h"

namespace tessaro {

Supertonic3Error Supertonic3Error::modelFileNotFound(const std::string& fileName) {
  return {Kind::modelFileNotFound, "Supertonic3 model file not found: " + fileName};
}

Supertonic3Error Supertonic3Error::corruptedModel(const std::string& fileName, const std::string& underlying) {
  return {Kind::corruptedModel, "Supertonic3 model appears corrupted: " + fileName + " (" + underlying + ")"};
}

Supertonic3Error Supertonic3Error::downloadFailed(const std::string& detail) {
  return {Kind::downloadFailed, "Supertonic3 download failed: " + detail};
}

// The ", " separator is added only before the second and later codes, giving "... 'xx'. Available:
// en, ko, ja, ..., na".
Supertonic3Error Supertonic3Error::unsupportedLanguage(const std::string& code) {
  std::string available;
  for (const auto& language : Supertonic3Constants::availableLanguages()) {
    if (!available.empty()) available += ", ";
    available += language;
  }
  return {Kind::unsupportedLanguage, "Supertonic3 unsupported language '" + code + "'. Available: " + available};
}

Supertonic3Error Supertonic3Error::voiceStyleLoadFailed(const std::string& path, const std::string& underlying) {
  return {Kind::voiceStyleLoadFailed, "Supertonic3 voice style load failed at " + path + ": " + underlying};
}

// Both shapes are rendered by MultiArray::describeShape, so their format follows that function.
Supertonic3Error Supertonic3Error::voiceStyleShapeMismatch(const std::string& component,
                                                           const std::vector<int64_t>& expected,
                                                           const std::vector<int64_t>& got) {
  return {Kind::voiceStyleShapeMismatch, "Supertonic3 voice style " + component + " shape mismatch: expected " +
                                             platform::ml::MultiArray::describeShape(expected) + ", got " +
                                             platform::ml::MultiArray::describeShape(got)};
}

Supertonic3Error Supertonic3Error::unicodeIndexerLoadFailed(const std::string& detail) {
  return {Kind::unicodeIndexerLoadFailed, "Supertonic3 unicode_indexer.json load failed: " + detail};
}

Supertonic3Error Supertonic3Error::configLoadFailed(const std::string& detail) {
  return {Kind::configLoadFailed, "Supertonic3 tts.json load failed: " + detail};
}

// For example, textTooLong(80, 70) yields "Supertonic3 input chunk has 80 chars; max chunk length
// is 70.".
Supertonic3Error Supertonic3Error::textTooLong(int64_t charCount, int64_t maxLength) {
  return {Kind::textTooLong, "Supertonic3 input chunk has " + std::to_string(charCount) +
                                 " chars; max chunk length is " + std::to_string(maxLength) + "."};
}

Supertonic3Error Supertonic3Error::inferenceFailed(const std::string& stage, const std::string& underlying) {
  return {Kind::inferenceFailed, "Supertonic3 " + stage + " inference failed: " + underlying};
}

Supertonic3Error Supertonic3Error::invalidTensorShape(const std::string& stage, const std::string& expected,
                                                      const std::string& got) {
  return {Kind::invalidTensorShape,
          "Supertonic3 " + stage + " tensor shape mismatch: expected " + expected + ", got " + got};
}

// The message names initialize(), which callers must run before synthesis.
Supertonic3Error Supertonic3Error::notInitialized() {
  return {Kind::notInitialized, "Supertonic3 manager has not been initialized. Call initialize() first."};
}

Supertonic3Error Supertonic3Error::emptyText() {
  return {Kind::emptyText, "Supertonic3 received empty text after normalization."};
}

}  // namespace tessaro

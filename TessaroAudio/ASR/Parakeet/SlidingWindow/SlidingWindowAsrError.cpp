/*
 * Builds each SlidingWindowAsrError with its kind, the detail it carries and its fixed message,
 * and renders kind and detail as debug text for logs. The factories set message and detail once;
 * debugText reads only the kind and the detail.
 */
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/SlidingWindowAsrError.h"

namespace tessaro {

std::string_view audioSourceName(AudioSource source) {
  // Any source other than the microphone is named "system".
  return source == AudioSource::microphone ? "microphone" : "system";
}

SlidingWindowAsrError SlidingWindowAsrError::streamAlreadyExists(AudioSource source) {
  std::string name(audioSourceName(source));
  // The source's name is both the detail and the end of the message, e.g. detail "microphone" and
  // message "A stream already exists for source: microphone".
  return {Kind::streamAlreadyExists, name, "A stream already exists for source: " + name};
}

SlidingWindowAsrError SlidingWindowAsrError::audioBufferProcessingFailed(const std::string& description) {
  return {Kind::audioBufferProcessingFailed, description, "Audio buffer processing failed: " + description};
}

SlidingWindowAsrError SlidingWindowAsrError::audioConversionFailed(const std::string& description) {
  return {Kind::audioConversionFailed, description, "Audio conversion failed: " + description};
}

SlidingWindowAsrError SlidingWindowAsrError::modelProcessingFailed(const std::string& description) {
  return {Kind::modelProcessingFailed, description, "Model processing failed: " + description};
}

SlidingWindowAsrError SlidingWindowAsrError::invalidConfiguration(const std::string& text) {
  return {Kind::invalidConfiguration, text, "Invalid configuration: " + text};
}

SlidingWindowAsrError SlidingWindowAsrError::modelsNotLoaded() {
  // The two cases without a payload carry an empty detail, and debugText prints only their case
  // name.
  return {Kind::modelsNotLoaded, "", "ASR models have not been loaded"};
}

SlidingWindowAsrError SlidingWindowAsrError::bufferOverflow() {
  return {Kind::bufferOverflow, "", "Audio buffer overflow occurred"};
}

std::string SlidingWindowAsrError::debugText() const {
  switch (kind_) {
    case Kind::streamAlreadyExists: return "streamAlreadyExists(" + detail_ + ")";
    case Kind::audioBufferProcessingFailed: return "audioBufferProcessingFailed(" + detail_ + ")";
    case Kind::audioConversionFailed: return "audioConversionFailed(" + detail_ + ")";
    case Kind::modelProcessingFailed: return "modelProcessingFailed(" + detail_ + ")";
    case Kind::invalidConfiguration: return "invalidConfiguration(" + detail_ + ")";
    case Kind::modelsNotLoaded: return "modelsNotLoaded";
    case Kind::bufferOverflow: return "bufferOverflow";
  }
  // Reached only for a Kind value outside the enumerators, such as one made by a cast.
  return "unknown";
}

}  // namespace tessaro

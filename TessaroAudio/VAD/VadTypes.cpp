/*
 * Converts segment times to sample indices by multiplying by the rate and truncating toward zero,
 * so 0.1 s at 16000 gives 1600. Also builds the detector's three errors, each with its kind and a
 * user-facing message; only processing failures carry detail.
 */
#include "TessaroAudio/VAD/VadTypes.h"

namespace tessaro {

std::int64_t VadSegment::startSample(int sampleRate) const {
  return static_cast<std::int64_t>(startTime * sampleRate);
}

std::int64_t VadSegment::endSample(int sampleRate) const {
  return static_cast<std::int64_t>(endTime * sampleRate);
}

VadError VadError::modelProcessingFailed(const std::string& detail) {
  return VadError(Kind::modelProcessingFailed, detail, "Model processing failed: " + detail);
}

VadError VadError::notInitialized() {
  return VadError(Kind::notInitialized, {}, "VAD system not initialized");
}

VadError VadError::modelLoadingFailed() {
  return VadError(Kind::modelLoadingFailed, {}, "Failed to load VAD model");
}

}  // namespace tessaro

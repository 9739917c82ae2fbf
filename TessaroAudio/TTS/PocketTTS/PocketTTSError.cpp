/*
 * Each factory builds the caller-facing text around the detail and keeps the detail separately:
 * modelNotFound("encoder") reads "Model encoder not found" while detail() is "encoder".
 */
#include "TessaroAudio/TTS/PocketTTS/PocketTTSError.h"

namespace tessaro {

PocketTTSError PocketTTSError::downloadFailed(const std::string& detail) {
  return PocketTTSError(Kind::downloadFailed, "Download failed: " + detail, detail);
}

PocketTTSError PocketTTSError::corruptedModel(const std::string& detail) {
  return PocketTTSError(Kind::corruptedModel, "Model " + detail + " is corrupted", detail);
}

PocketTTSError PocketTTSError::modelNotFound(const std::string& detail) {
  return PocketTTSError(Kind::modelNotFound, "Model " + detail + " not found", detail);
}

PocketTTSError PocketTTSError::processingFailed(const std::string& detail) {
  return PocketTTSError(Kind::processingFailed, "Processing failed: " + detail, detail);
}

}  // namespace tessaro

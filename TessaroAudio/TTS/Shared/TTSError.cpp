/*
 * Builds each TTSError kind with its fixed message around detail, and also keeps the bare detail,
 * so callers can read it through detail() without parsing what().
 */
#include "TessaroAudio/TTS/Shared/TTSError.h"

namespace tessaro {

TTSError TTSError::downloadFailed(const std::string& detail) {
  return TTSError(Kind::downloadFailed, "Download failed: " + detail, detail);
}

TTSError TTSError::corruptedModel(const std::string& detail) {
  return TTSError(Kind::corruptedModel, "Model " + detail + " is corrupted", detail);
}

TTSError TTSError::modelNotFound(const std::string& detail) {
  return TTSError(Kind::modelNotFound, "Model " + detail + " not found", detail);
}

TTSError TTSError::processingFailed(const std::string& detail) {
  return TTSError(Kind::processingFailed, "Processing failed: " + detail, detail);
}

}  // namespace tessaro

/*
 * Builds the two ARPA load errors, each holding its kind, the file path and a message naming that
 * path; cannotRead adds the reason in parentheses.
 */
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CTC/ARPAError.h"

namespace tessaro {

ARPAError ARPAError::cannotOpen(const std::filesystem::path& file) {
  return ARPAError(Kind::cannotOpen, file, "Cannot open ARPA file: " + file.string());
}

ARPAError ARPAError::cannotRead(const std::filesystem::path& file, const std::string& reason) {
  return ARPAError(Kind::cannotRead, file, "Cannot read ARPA file: " + file.string() + " (" + reason + ")");
}

}  // namespace tessaro

/*
 * Replaces every occurrence of ASRConstants' SentencePiece word-boundary marker with one space,
 * stepping over the whole marker on a match and copying every other byte unchanged.
 */
#include "TessaroAudio/ASR/Shared/WordBoundaryText.h"

#include "TessaroAudio/Shared/ASRConstants.h"

namespace tessaro {

std::string boundariesAsSpaces(std::string_view text) {
  const std::string_view boundary = ASRConstants::sentencePieceWordBoundary;
  std::string result;
  result.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    if (text.substr(at, boundary.size()) == boundary) {
      result.push_back(' ');
      at += boundary.size();
    } else {
      result.push_back(text[at++]);
    }
  }
  return result;
}

}  // namespace tessaro

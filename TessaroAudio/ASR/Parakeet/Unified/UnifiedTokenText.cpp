/*
 * Turns decoded SentencePiece pieces into display text and keeps each appended token timing from
 * overlapping the previous one.
 */
#include "TessaroAudio/ASR/Parakeet/Unified/UnifiedTokenText.h"

#include <algorithm>

namespace tessaro::UnifiedTokenText {

namespace {
constexpr std::string_view kWordMarker = "\u2581";
}

std::string spacedPiece(std::string_view piece) {
  std::string text;
  text.reserve(piece.size());
  for (std::size_t at = 0; at < piece.size();) {
    if (piece.compare(at, kWordMarker.size(), kWordMarker) == 0) {
      text += ' ';
      at += kWordMarker.size();
    } else {
      text += piece[at++];
    }
  }
  return text;
}

void appendTiming(std::vector<TokenTiming>& timings, TokenTiming timing) {
  // Example: the previous token spans 1.0–1.5 s and the new one starts at 1.2 s, so the previous
  // now ends at 1.2. A new start of 0.8 would clamp that end to 1.0.
  if (!timings.empty() && timing.startTime < timings.back().endTime)
    timings.back().endTime = std::max(timing.startTime, timings.back().startTime);
  timings.push_back(std::move(timing));
}

}  // namespace tessaro::UnifiedTokenText

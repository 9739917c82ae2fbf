#pragma once
// How both Unified recognizers turn decoded tokens into text and timings.

#include "TessaroAudio/ASR/Parakeet/AsrTypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace tessaro::UnifiedTokenText {

// The piece with every word marker "▁" replaced by a space.
std::string spacedPiece(std::string_view piece);

// Appends `timing`, first cutting the previous timing's end back to the new
// start (never below its own start) when the two overlap: two tokens on one
// frame leave the first with zero length.
void appendTiming(std::vector<TokenTiming>& timings, TokenTiming timing);

}  // namespace tessaro::UnifiedTokenText

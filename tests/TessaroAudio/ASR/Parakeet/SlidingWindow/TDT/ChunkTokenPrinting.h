#pragma once

// How a failed expectation prints a chunk's token: its id and its frame.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/ChunkProcessor.h"

#include <ostream>

namespace tessaro {
inline void PrintTo(const ChunkToken& t, std::ostream* os) { *os << t.token << "@" << t.timestamp; }
}  // namespace tessaro

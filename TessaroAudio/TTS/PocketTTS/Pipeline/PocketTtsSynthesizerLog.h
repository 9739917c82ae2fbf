#pragma once
// The one logger the synthesizer's operations share (category
// "PocketTtsSynthesizer"), made on first use.

#include "TessaroAudio/Shared/AppLogger.h"

namespace tessaro {

const AppLogger& pocketTtsSynthesizerLogger();

}  // namespace tessaro

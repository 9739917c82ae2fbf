#pragma once
// How the offline Unified recognizer cuts long audio into windows: windows
// of the most whole encoder frames that fit in 15 s, overlapping by at most
// 2 s of whole frames.

#include "TessaroAudio/ASR/Parakeet/Unified/UnifiedConfig.h"

#include <cstdint>
#include <vector>

namespace tessaro {

struct UnifiedBatchLayout {
  UnifiedConfig config;

  // frameSamples × ⌊15 × sampleRate / frameSamples⌋: 239360 at 16 kHz and 1280.
  std::int64_t windowSamples() const;
  // frameSamples × ⌊min(window / 2, 2 × sampleRate) / frameSamples⌋.
  std::int64_t overlapSamples() const;
  // window − overlap.
  std::int64_t strideSamples() const;

  // The sample offsets of the windows of `totalSamples` samples: none for
  // less than one sample; 0, then every multiple of the stride whose window
  // would hold more than overlap. Throws ASRError.processingFailed for a
  // configuration whose window holds no whole frame (it could never advance).
  std::vector<std::int64_t> chunkStarts(std::int64_t totalSamples) const;
};

}  // namespace tessaro

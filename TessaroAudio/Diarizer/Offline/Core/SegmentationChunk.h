#pragma once
// One analysis window on its way from segmentation to embedding extraction.

#include "TessaroAudio/Diarizer/Offline/Core/FrameRows.h"

#include <cstdint>

namespace tessaro {

struct SegmentationChunk {
  int64_t chunkIndex = 0;
  // Start of the window in the recording, seconds.
  double chunkOffsetSeconds = 0;
  // Seconds per model output frame.
  double frameDuration = 0;
  // [frame][class]: the model's per-frame log-probabilities.
  FrameRows logProbs;
  // [frame][local speaker]: activity weight of each local speaker slot.
  FrameRows speakerWeights;

  bool operator==(const SegmentationChunk&) const = default;
};

}  // namespace tessaro

#pragma once
// One analysis window on its way from segmentation to embedding extraction.

#include <cstdint>
#include <vector>

namespace tessaro {

struct SegmentationChunk {
  int64_t chunkIndex = 0;
  // Start of the window in the recording, seconds.
  double chunkOffsetSeconds = 0;
  // Seconds per model output frame.
  double frameDuration = 0;
  // [frame][class]: the model's per-frame log-probabilities.
  std::vector<std::vector<float>> logProbs;
  // [frame][local speaker]: activity weight of each local speaker slot.
  std::vector<std::vector<float>> speakerWeights;

  bool operator==(const SegmentationChunk&) const = default;
};

}  // namespace tessaro

#pragma once
// Every analysis window of one recording.

#include "TessaroAudio/Diarizer/Offline/Core/FrameRows.h"

#include <cstdint>
#include <vector>

namespace tessaro {

struct SegmentationOutput {
  // [chunk][frame][class]
  std::vector<FrameRows> logProbs;
  // [chunk][frame][local speaker]
  std::vector<FrameRows> speakerWeights;
  int64_t numChunks = 0;
  // Frames per window.
  int64_t numFrames = 0;
  // Local speaker slots per window.
  int64_t numSpeakers = 0;
  // Start of each window, seconds.
  std::vector<double> chunkOffsets;
  double frameDuration = 0;

  bool operator==(const SegmentationOutput&) const = default;
};

}  // namespace tessaro

#pragma once
// The speaker embedding of one local speaker in one window.

#include <cstdint>
#include <vector>

namespace tessaro {

struct TimedEmbedding {
  int64_t chunkIndex = 0;
  // Local speaker slot within the window.
  int64_t speakerIndex = 0;
  // First frame of the window where the mask is active.
  int64_t startFrame = 0;
  // Last such frame, inclusive.
  int64_t endFrame = 0;
  // The mask the embedding was computed from, one weight per frame of the window.
  std::vector<float> frameWeights;
  // Absolute start and end, seconds.
  double startTime = 0;
  double endTime = 0;
  std::vector<float> embedding256;
  // Its PLDA projection.
  std::vector<double> rho128;

  bool operator==(const TimedEmbedding&) const = default;
};

}  // namespace tessaro

#pragma once
// The predictions of one chunk handed to a timeline: finalized frames that
// will never change, then tentative frames that a later chunk may revise.
// Both lists are frame-major: frame f, slot s is element f × numSpeakers + s.

#include <cstdint>
#include <vector>

namespace tessaro {

struct DiarizerChunkResult {
  DiarizerChunkResult(int64_t startFrame, std::vector<float> finalizedPredictions, int64_t finalizedFrameCount,
                      std::vector<float> tentativePredictions, int64_t tentativeFrameCount)
      : finalizedPredictions(std::move(finalizedPredictions)), finalizedFrameCount(finalizedFrameCount),
        startFrame(startFrame), tentativePredictions(std::move(tentativePredictions)),
        tentativeFrameCount(tentativeFrameCount) {}

  std::vector<float> finalizedPredictions;
  int64_t finalizedFrameCount;
  // Absolute frame of the first finalized frame.
  int64_t startFrame;
  std::vector<float> tentativePredictions;
  int64_t tentativeFrameCount;

  int64_t tentativeStartFrame() const { return startFrame + finalizedFrameCount; }
  // The finalized value at a chunk-relative frame; 0 for a frame or slot
  // outside the chunk (negative ones included).
  float probability(int64_t speaker, int64_t frame, int64_t numSpeakers) const {
    return lookup(finalizedPredictions, finalizedFrameCount, speaker, frame, numSpeakers);
  }
  float tentativeProbability(int64_t speaker, int64_t frame, int64_t numSpeakers) const {
    return lookup(tentativePredictions, tentativeFrameCount, speaker, frame, numSpeakers);
  }

private:
  static float lookup(const std::vector<float>& values, int64_t frameCount, int64_t speaker, int64_t frame,
                      int64_t numSpeakers) {
    if (speaker < 0 || frame < 0 || frame >= frameCount || speaker >= numSpeakers) return 0;
    // A chunk whose lists are shorter than its counts say has no value there.
    const auto size = static_cast<int64_t>(values.size());
    if (frame > size / numSpeakers) return 0;
    const int64_t index = frame * numSpeakers + speaker;
    return index < size ? values[static_cast<std::size_t>(index)] : 0;
  }
};

}  // namespace tessaro

#pragma once
// Runs the segmentation model on one chunk of audio at a time and turns its
// powerset class scores into hard per-frame activity of three local speakers
// (seven classes: no frame holds all three). Keeps no state between calls
// and allocates fresh arrays each time, so one processor serves concurrent
// callers.

#include "TessaroAudio/Diarizer/Offline/Core/FrameRows.h"
#include "TessaroAudio/Shared/ANEMemoryOptimizer.h"
#include "TessaroAudio/Shared/AppLogger.h"
#include "platform/ml/FeatureProvider.h"
#include "platform/ml/Model.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace tessaro {

class SegmentationProcessor {
public:
  static constexpr int64_t numSpeakers = 3;

  // Local speakers of each class: none, 0, 1, 2, 0+1, 0+2, 1+2.
  static const std::vector<std::vector<int64_t>>& powerset();

  struct Result {
    // [batch][frame][3], each value 0 or 1.
    std::vector<FrameRows> segments;
    // The model's raw output.
    platform::ml::DictionaryFeatureProvider featureProvider;
  };

  SegmentationProcessor();

  // Feeds the first min(chunkSize, audioChunk.size()) samples, zero-padded
  // to chunkSize, as "audio" [1, 1, chunkSize] and converts the "segments"
  // output (read through its element type and strides; the first dimension
  // is taken as a batch of one). Throws DiarizerError::processingFailed when
  // "segments" is missing, has fewer than three dimensions, or a frame's
  // winning class lies outside the seven classes; the memory optimizer's and
  // the runtime's errors pass through.
  Result getSegments(std::span<const float> audioChunk, const platform::ml::Model& segmentationModel,
                     int64_t chunkSize) const;

  // Class scores [batch][frame][class] to speaker activity [batch][frame][3]:
  // the first maximum of each row wins. An empty list gives an empty result;
  // a row without scores stays all zero. Throws DiarizerError::processingFailed
  // for a winning class above 6, naming `shapeText`.
  static std::vector<FrameRows> powersetConversion(const std::vector<FrameRows>& scores,
                                                   const std::string& shapeText);

private:
  AppLogger logger_;
  std::shared_ptr<ANEMemoryOptimizer> memoryOptimizer_;
};

}  // namespace tessaro

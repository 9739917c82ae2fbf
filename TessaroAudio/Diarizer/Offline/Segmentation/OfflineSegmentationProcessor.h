#pragma once
// The first stage of the offline diarizer: slides a window over a whole
// recording, runs the segmentation model on batches of up to 32 windows and
// decodes each window's powerset class scores into per-frame log-probabilities
// and the activity (0 or 1) of three local speakers. Every decoded window goes
// to the chunk handler at once and into the returned output.
//
// A processor keeps a pool of input arrays: it must not run two process()
// calls at once (create one processor per run).

#include "TessaroAudio/Diarizer/Offline/Core/OfflineDiarizerConfig.h"
#include "TessaroAudio/Diarizer/Offline/Core/SegmentationChunk.h"
#include "TessaroAudio/Diarizer/Offline/Core/SegmentationOutput.h"
#include "TessaroAudio/Shared/ANEMemoryOptimizer.h"
#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/Shared/AudioSampleSource.h"
#include "platform/core/Cancellation.h"
#include "platform/ml/Model.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tessaro {

// The chunk handler's answer.
enum class SegmentationChunkContinuation { proceed, stop };

// Called on the processing thread with each decoded window, in window order.
using SegmentationChunkHandler = std::function<SegmentationChunkContinuation(const SegmentationChunk& chunk)>;

class OfflineSegmentationProcessor {
public:
  static constexpr int64_t numSpeakers = 3;
  static constexpr int64_t maxWindowsPerBatch = 32;

  // Local speakers of each powerset class: none, 0, 1, 2, 0+1, 0+2, 1+2, 0+1+2.
  static const std::vector<std::vector<int64_t>>& powerset();

  OfflineSegmentationProcessor();

  // Segments the whole of `audioSource`. Blocks the caller. After the handler
  // answers `stop` it is not called again, while decoding and the result go
  // on. Throws OfflineDiarizationError::noSpeechDetected for an empty source,
  // invalidConfiguration for a window that is no usable sample count, and
  // processingFailed for an output without a multi-array or of neither 2 nor
  // 3 dimensions; platform::CancellationError when `cancellation` fires (checked
  // after the warm-up, before each prediction and after each batch); the
  // memory optimizer's and the runtime's errors pass through.
  SegmentationOutput process(const AudioSampleSource& audioSource, const platform::ml::Model& segmentationModel,
                             const OfflineDiarizerConfig& config, const SegmentationChunkHandler& chunkHandler = {},
                             const platform::CancellationToken& cancellation = {}) const;

  // Keys of the pooled input arrays this processor holds.
  const ANEMemoryOptimizer& memoryOptimizer() const { return *memoryOptimizer_; }

private:
  void performWarmup(const platform::ml::Model& model, int64_t window) const;

  AppLogger logger_;
  std::shared_ptr<ANEMemoryOptimizer> memoryOptimizer_;
};

}  // namespace tessaro

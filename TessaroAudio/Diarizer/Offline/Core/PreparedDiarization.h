#pragma once
// What the first stage of an offline diarization run hands to the second:
// the recording, every decoded window, the timed embeddings and the seconds
// each step took. Built only by OfflineDiarizerManager::prepare.

#include "TessaroAudio/Diarizer/Offline/Core/SegmentationOutput.h"
#include "TessaroAudio/Diarizer/Offline/Core/TimedEmbedding.h"
#include "TessaroAudio/Shared/AudioSampleSource.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tessaro {

struct PreparedDiarization {
  // The run's samples; clustering reads them again for zero-vote re-embedding.
  std::shared_ptr<const AudioSampleSource> audioSource;
  SegmentationOutput segmentation;
  // One per (window, local speaker), in the order the extractor returned them.
  std::vector<TimedEmbedding> timedEmbeddings;
  // The caller's value, passed through.
  double audioLoadingSeconds = 0;
  double segmentationSeconds = 0;
  double embeddingExtractionSeconds = 0;
  // Wall time of the concurrent part of the stage.
  double prepareWallSeconds = 0;

  int64_t embeddingCount() const { return static_cast<int64_t>(timedEmbeddings.size()); }
  int64_t segmentationChunkCount() const { return segmentation.numChunks; }
};

}  // namespace tessaro

#pragma once
// Cuts a whole recording's mel features into streaming Sortformer chunks: a
// core of chunkLen encoder frames with up to chunkLeftContext frames before
// it and exactly chunkRightContext frames after it. A last chunk without its
// full right context is never handed out.

#include "TessaroAudio/Diarizer/Sortformer/SortformerConfig.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tessaro {

class SortformerFeatureLoader {
public:
  struct Chunk {
    std::vector<float> chunkFeatures;  // frame-major, melFeatures values per frame
    int64_t chunkLength = 0;           // frames of the chunk, context included
    int64_t leftOffset = 0;            // left-context frames before the core
    int64_t rightOffset = 0;           // right-context frames after the core
  };

  // Computes the mel features of `audio` (16 kHz mono) at once with the
  // package's fixed front end (128 bands, hop 160, window 400). Throws
  // SortformerError::configurationError when the configuration's melFeatures
  // differs from that front end or its subsampling or chunk length is below 1.
  SortformerFeatureLoader(const SortformerConfig& config, std::span<const float> audio);

  int64_t numChunks() const { return numChunks_; }

  // The next chunk, or nullopt once no chunk with its full right context is left.
  std::optional<Chunk> next();

private:
  int64_t numChunks_ = 0;
  int64_t lc_ = 0;
  int64_t rc_ = 0;
  int64_t chunkLen_ = 0;
  int64_t melFeatures_ = 0;
  std::vector<float> featSeq_;
  int64_t featLength_ = 0;
  int64_t featSeqLength_ = 0;
  int64_t startFeat_ = 0;
  int64_t endFeat_ = 0;
};

}  // namespace tessaro

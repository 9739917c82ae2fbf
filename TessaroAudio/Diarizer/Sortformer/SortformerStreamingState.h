#pragma once
// What a streaming Sortformer run carries from chunk to chunk: the speaker
// cache and the first-in-first-out queue of encoder embeddings with their
// predictions, and the running mean of silence embeddings.

#include "TessaroAudio/Diarizer/Sortformer/SortformerConfig.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tessaro {

struct SortformerStreamingState {
  std::vector<float> spkcache;  // preEncoderDims values per frame
  int64_t spkcacheLength = 0;
  std::optional<std::vector<float>> spkcachePreds;
  std::vector<float> fifo;  // preEncoderDims values per frame
  int64_t fifoLength = 0;
  std::optional<std::vector<float>> fifoPreds;
  std::vector<float> meanSilenceEmbedding;
  int64_t silenceFrameCount = 0;

  // Empty cache and queue with room reserved for the most frames they hold
  // (cache plus one update period, queue plus one chunk), so a run appends
  // without reallocating; a silence mean of preEncoderDims zeros.
  explicit SortformerStreamingState(const SortformerConfig& config);

  // Gives up all storage: the lists become empty (the silence mean too), the
  // predictions absent, the counts 0.
  void cleanup();
};

}  // namespace tessaro

/*
 * Sets up and releases the buffers of SortformerStreamingState.
 */
#include "TessaroAudio/Diarizer/Sortformer/SortformerStreamingState.h"

namespace tessaro {

SortformerStreamingState::SortformerStreamingState(const SortformerConfig& config)
    : meanSilenceEmbedding(static_cast<std::size_t>(config.preEncoderDims), 0.0f) {
  const auto dims = static_cast<std::size_t>(config.preEncoderDims);
  spkcache.reserve(static_cast<std::size_t>(config.spkcacheLen + config.spkcacheUpdatePeriod) * dims);
  fifo.reserve(static_cast<std::size_t>(config.fifoLen + config.chunkLen) * dims);
}

void SortformerStreamingState::cleanup() {
  // Swapping with an empty temporary gives back the capacity that clear() would keep. A state used
  // again after cleanup() reallocates as it appends, and its silence mean has no elements.
  std::vector<float>().swap(spkcache);
  std::vector<float>().swap(fifo);
  std::vector<float>().swap(meanSilenceEmbedding);
  spkcachePreds.reset();
  fifoPreds.reset();
  spkcacheLength = 0;
  fifoLength = 0;
  silenceFrameCount = 0;
}

}  // namespace tessaro

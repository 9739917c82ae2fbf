#pragma once
// The recognizer manager as the chunk processor's recognizer: worker 0 is the
// manager itself, further workers are its clones over the same loaded models.
// The manager guards its own fields and predicts outside its lock, so its
// transcription can hand chunks to worker 0 from the same thread without
// waiting on itself.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/AsrManager.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/ChunkProcessorRecognizer.h"

#include <memory>

namespace tessaro {

// One manager deciding one window at a time for the chunk processor.
class AsrManagerChunkWorker : public ChunkWorker {
public:
  // Borrows `manager`, which must outlive the worker.
  explicit AsrManagerChunkWorker(AsrManager& manager) : manager_(manager) {}
  // Shares ownership of a clone.
  explicit AsrManagerChunkWorker(std::shared_ptr<AsrManager> clone) : owned_(std::move(clone)), manager_(*owned_) {}

  ChunkInferenceResult executeMLInferenceWithTimings(std::span<const float> paddedSamples,
                                                     const ChunkInferenceRequest& request,
                                                     TdtDecoderState& decoderState,
                                                     const platform::CancellationToken& cancellation) override;

private:
  std::shared_ptr<AsrManager> owned_;
  AsrManager& manager_;
};

class AsrManagerChunkRecognizer : public ChunkRecognizer {
public:
  // Borrows `manager` for one transcription; the vocabulary is the one
  // installed when the transcription began.
  explicit AsrManagerChunkRecognizer(AsrManager& manager);

  ChunkInferenceResult executeMLInferenceWithTimings(std::span<const float> paddedSamples,
                                                     const ChunkInferenceRequest& request,
                                                     TdtDecoderState& decoderState,
                                                     const platform::CancellationToken& cancellation) override;
  const ASRConfig& config() const override { return manager_.config(); }
  ModelFacts modelFacts() const override;
  const TokenVocabulary& vocabulary() const override { return *vocabulary_; }
  std::vector<std::shared_ptr<ChunkWorker>> makeAdditionalWorkers(int64_t count) override;
  std::string convertTokensToText(std::span<const int64_t> tokenIds) const override;
  std::vector<TokenTiming> createTokenTimings(std::span<const int64_t> tokenIds, std::span<const int64_t> timestamps,
                                              std::span<const float> confidences,
                                              std::span<const int64_t> tokenDurations) const override;
  float calculateConfidence(int64_t tokenCount, bool isEmpty, std::span<const float> tokenConfidences) const override;

private:
  AsrManager& manager_;
  AsrManagerChunkWorker self_;
  std::shared_ptr<const TokenVocabulary> vocabulary_;
};

}  // namespace tessaro

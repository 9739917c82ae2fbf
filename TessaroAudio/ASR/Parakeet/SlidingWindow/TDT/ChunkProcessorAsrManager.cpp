/*
 * Adapts the recognizer manager to the chunk processor's worker and recognizer interfaces. A
 * worker copies each chunk request into pass options, runs the manager's inference and returns the
 * hypothesis with the encoder sequence length. The recognizer runs its own inference through an
 * embedded worker over the same manager. Config, text conversion, token timings and confidence go
 * straight to the manager. Model facts come from the manager's optional model version, and extra
 * workers are built from manager clones.
 */
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/ChunkProcessorAsrManager.h"

namespace tessaro {

ChunkInferenceResult AsrManagerChunkWorker::executeMLInferenceWithTimings(
    std::span<const float> paddedSamples, const ChunkInferenceRequest& request, TdtDecoderState& decoderState,
    const platform::CancellationToken& cancellation) {
  // Every request field is copied one to one, so a field added to the request reaches the manager
  // only if it is also set here.
  AsrPassOptions options;
  options.originalLength = request.originalLength;
  options.actualAudioFrames = request.actualAudioFrames;
  options.contextFrameAdjustment = request.contextFrameAdjustment;
  options.isLastChunk = request.isLastChunk;
  options.globalFrameOffset = request.globalFrameOffset;
  options.language = request.language;
  options.emitTokensAfterGlobalFrame = request.emitTokensAfterGlobalFrame;
  options.initialTimeIndexOverride = request.initialTimeIndexOverride;
  AsrInferenceResult result = manager_.executeMLInferenceWithTimings(paddedSamples, decoderState, options, cancellation);
  // Only the hypothesis and the encoder length are passed back; the rest of the manager's result
  // is dropped.
  return ChunkInferenceResult{std::move(result.hypothesis), result.encoderSequenceLength};
}

// The vocabulary is held by shared pointer, so it stays alive for the recognizer's lifetime
// whatever the manager installs later.
AsrManagerChunkRecognizer::AsrManagerChunkRecognizer(AsrManager& manager)
    : manager_(manager), self_(manager), vocabulary_(manager.vocabulary()) {}

ChunkInferenceResult AsrManagerChunkRecognizer::executeMLInferenceWithTimings(
    std::span<const float> paddedSamples, const ChunkInferenceRequest& request, TdtDecoderState& decoderState,
    const platform::CancellationToken& cancellation) {
  return self_.executeMLInferenceWithTimings(paddedSamples, request, decoderState, cancellation);
}

ChunkRecognizer::ModelFacts AsrManagerChunkRecognizer::modelFacts() const {
  const std::optional<AsrModelVersion> version = manager_.modelVersion();
  ModelFacts facts;
  facts.loaded = version.has_value();
  // Comparing an empty optional with a version gives false, so an unloaded model reports neither
  // v3 nor silence trimming.
  facts.isV3 = version == AsrModelVersion::v3;
  facts.trimsTrailingSilence = version == AsrModelVersion::v3 || version == AsrModelVersion::tdtJa;
  facts.decoderLayers = manager_.decoderLayerCount();
  return facts;
}

std::vector<std::shared_ptr<ChunkWorker>> AsrManagerChunkRecognizer::makeAdditionalWorkers(int64_t count) {
  std::vector<std::shared_ptr<ChunkWorker>> workers;
  // Starts at 1 because worker 0 is the recognizer itself: a count of 4 asks for 3 clones, and a
  // count of 1 or less returns an empty list.
  for (int64_t i = 1; i < count; ++i) {
    // If a clone fails partway, the clones already built are dropped along with the vector.
    std::shared_ptr<AsrManager> clone = manager_.makeWorkerClone();
    if (!clone) return {};  // no model set: the caller decodes alone
    workers.push_back(std::make_shared<AsrManagerChunkWorker>(std::move(clone)));
  }
  return workers;
}

std::string AsrManagerChunkRecognizer::convertTokensToText(std::span<const int64_t> tokenIds) const {
  return manager_.convertTokensToText(tokenIds);
}

std::vector<TokenTiming> AsrManagerChunkRecognizer::createTokenTimings(std::span<const int64_t> tokenIds,
                                                                       std::span<const int64_t> timestamps,
                                                                       std::span<const float> confidences,
                                                                       std::span<const int64_t> tokenDurations) const {
  return manager_.createTokenTimings(tokenIds, timestamps, confidences, tokenDurations);
}

float AsrManagerChunkRecognizer::calculateConfidence(int64_t tokenCount, bool isEmpty,
                                                     std::span<const float> tokenConfidences) const {
  return manager_.calculateConfidence(tokenCount, isEmpty, tokenConfidences);
}

}  // namespace tessaro

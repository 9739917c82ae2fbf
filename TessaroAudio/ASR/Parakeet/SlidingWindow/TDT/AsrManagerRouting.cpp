// Routing of every transcription: at most one model window goes through one
// pass, longer audio (and every disk-backed file) through the chunk processor.

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/AsrManager.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/ChunkProcessor.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/ChunkProcessorAsrManager.h"
#include "TessaroAudio/Shared/AudioSourceFactory.h"

#include <chrono>
#include <memory>

namespace tessaro {
namespace {

// Audio shorter than 0.3 s is refused.
int64_t shortestAudioSamples(const ASRConfig& config) {
  return static_cast<int64_t>(static_cast<double>(config.sampleRate()) * 0.3);
}

// Chunk progress goes to the manager's emitter while it exists; the emitter
// clamps it and drops it without an open session.
ChunkProgressHandler progressHandlerFor(const std::shared_ptr<ProgressEmitter>& emitter) {
  return [weak = std::weak_ptr<ProgressEmitter>(emitter)](double progress) {
    if (auto strong = weak.lock()) strong->report(progress);
  };
}

}  // namespace

ASRResult AsrManager::transcribeWithState(std::span<const float> samples, TdtDecoderState& decoderState,
                                          std::optional<Language> language,
                                          const platform::CancellationToken& cancellation) {
  if (!isAvailable()) throw ASRError::notInitialized();
  const auto count = static_cast<int64_t>(samples.size());
  if (count < shortestAudioSamples(config_)) throw ASRError::invalidAudioData();
  const auto startTime = std::chrono::steady_clock::now();

  if (count > modelWindowSamples) {
    // Every chunk decodes from a fresh state of its own: the caller's state
    // comes back as it was passed.
    const ChunkProcessor processor = ChunkProcessor::forSource(
        std::make_shared<ArrayAudioSampleSource>(std::vector<float>(samples.begin(), samples.end())));
    AsrManagerChunkRecognizer recognizer(*this);
    return processor.process(recognizer, startTime, progressHandlerFor(progressEmitter_), language, cancellation);
  }
  return transcribeSinglePass(samples, decoderState, language, startTime, cancellation);
}

ASRResult AsrManager::transcribeDiskBacked(const std::filesystem::path& file, TdtDecoderState& /*decoderState*/,
                                           std::optional<Language> language,
                                           const platform::CancellationToken& cancellation) {
  if (!isAvailable()) throw ASRError::notInitialized();
  const auto startTime = std::chrono::steady_clock::now();

  const AudioSourceFactory factory;
  auto source = std::make_shared<DiskBackedAudioSampleSource>(
      factory.makeDiskBackedSource(file, static_cast<int>(config_.sampleRate())).source);
  const int64_t count = source->sampleCount();
  if (count < shortestAudioSamples(config_)) {
    source->cleanup();
    throw ASRError::invalidAudioData();
  }
  const bool long_ = count > modelWindowSamples;
  if (long_) progressEmitter_->ensureSession();
  try {
    const ChunkProcessor processor = ChunkProcessor::forSource(source);
    AsrManagerChunkRecognizer recognizer(*this);
    ASRResult result =
        processor.process(recognizer, startTime, progressHandlerFor(progressEmitter_), language, cancellation);
    source->cleanup();
    if (long_) progressEmitter_->finishSession();
    return result;
  } catch (...) {
    source->cleanup();
    if (long_) progressEmitter_->failSession(std::current_exception());
    throw;
  }
}

}  // namespace tessaro

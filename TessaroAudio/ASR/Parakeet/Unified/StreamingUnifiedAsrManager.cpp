/*
 * Drives live recognition. Audio collects in samples_, and processBufferedAudio or finish asks the
 * windower for window plans. Each window is copied out, encoded, and only its not-yet-decoded
 * frames are decoded, adding token ids, timings and text. operationMutex_ serialises loads, window
 * processing, reset and cleanup. stateMutex_ guards the shared fields only for short sections, and
 * is released around encoding, decoding and the partial callback. Sample positions are global
 * since the last reset, and samplesGlobalStart_ maps them into the trimmed buffer. While a
 * vocabulary booster is installed, the text is rescoredTranscript_ plus the pending vocabTimings_
 * instead of transcriptCache_.
 */
#include "TessaroAudio/ASR/Parakeet/Unified/StreamingUnifiedAsrManager.h"

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "TessaroAudio/ASR/Parakeet/Unified/UnifiedFeatureProviders.h"
#include "TessaroAudio/ASR/Parakeet/Unified/UnifiedTokenText.h"
#include "TessaroAudio/ModelNames/AsrModelNames.h"
#include "TessaroAudio/Shared/Download/ModelHub.h"

#include <algorithm>
#include <utility>

namespace tessaro {

namespace fs = std::filesystem;
namespace ml = platform::ml;

// config_ is declared before windower_, so the windower is built from the validated config, not
// the argument.
StreamingUnifiedAsrManager::StreamingUnifiedAsrManager(std::optional<ml::ModelConfiguration> configuration,
                                                       UnifiedConfig config, UnifiedEncoderPrecision encoderPrecision)
    : config_(config.validated()),
      encoderPrecision_(encoderPrecision),
      configuration_(configuration ? std::move(*configuration) : UnifiedModelSet::defaultConfiguration()),
      windower_{config_, 0, 0, false} {}

StreamingUnifiedAsrManager::~StreamingUnifiedAsrManager() = default;

ml::ModelConfiguration StreamingUnifiedAsrManager::mlConfiguration() const {
  std::lock_guard lock(stateMutex_);
  return configuration_;
}

void StreamingUnifiedAsrManager::setMlConfiguration(ml::ModelConfiguration configuration) {
  std::lock_guard lock(stateMutex_);
  configuration_ = std::move(configuration);
}

std::string StreamingUnifiedAsrManager::encoderFile() const {
  return ModelNames::ParakeetUnified::streamingEncoderFile(encoderPrecision_, config_.contextSuffix());
}

std::string StreamingUnifiedAsrManager::displayName() const {
  return "Parakeet Unified 0.6B (" + std::to_string(config_.latencyMs()) + "ms)";
}

UnifiedModelSet::Loaded StreamingUnifiedAsrManager::loadSet(const fs::path& folder,
                                                            const ml::ModelConfiguration& configuration) const {
  logger_.info("Loading Parakeet Unified CoreML models from " + folder.string() + "...");
  return UnifiedModelSet::load(folder, encoderFile(), encoderPrecision_, config_, config_.windowSamples(),
                               configuration, logger_);
}

// The decoder is swapped under the operation lock held by the callers. The configuration is taken
// from the loaded set, so later loads reuse what this one actually used.
void StreamingUnifiedAsrManager::install(UnifiedModelSet::Loaded loaded) {
  rnntDecoder_ = std::move(loaded.rnntDecoder);
  {
    std::lock_guard lock(stateMutex_);
    configuration_ = loaded.models->configuration;
    models_ = std::move(loaded.models);
  }
  logger_.info("Parakeet Unified models loaded (latency " + std::to_string(config_.latencyMs()) + "ms).");
}

void StreamingUnifiedAsrManager::loadModels(const fs::path& folder) {
  std::lock_guard operation(operationMutex_);
  install(loadSet(folder, mlConfiguration()));
}

void StreamingUnifiedAsrManager::loadModels(const std::optional<fs::path>& baseFolder,
                                            const std::optional<ml::ModelConfiguration>& configuration,
                                            const DownloadProgressHandler& progressHandler,
                                            const platform::CancellationToken& cancellation) {
  std::lock_guard operation(operationMutex_);
  // Without an explicit configuration, the one stored by the constructor, setMlConfiguration or
  // the last install is used.
  const ml::ModelConfiguration chosen = configuration.value_or(mlConfiguration());
  const fs::path base = baseFolder.value_or(UnifiedModelSet::defaultModelsDirectory());
  const fs::path folder = base / UnifiedModelSet::folderName();
  // Only the fp16 encoder asks the hub for the "fp16" variant; int8 passes none.
  const std::optional<std::string> variant =
      encoderPrecision_ == UnifiedEncoderPrecision::fp16 ? std::optional<std::string>("fp16") : std::nullopt;
  // Captures locals by reference; this is sound only because loadWithRecovery is called
  // synchronously within this scope.
  const std::function<UnifiedModelSet::Loaded()> load = [&] { return loadSet(folder, chosen); };
  install(ModelHub::loadWithRecovery<UnifiedModelSet::Loaded>(Repo::parakeetUnified, base,
                                                              UnifiedModelSet::requiredFiles(encoderFile()), variant,
                                                              DownloadConfig::defaultConfig(), progressHandler, load,
                                                              cancellation));
}

// Default base folder, stored configuration, and no progress handler.
void StreamingUnifiedAsrManager::loadModels() { loadModels(std::nullopt, std::nullopt, {}); }

void StreamingUnifiedAsrManager::appendAudio(const AudioPCMBuffer& buffer) {
  // Conversion runs before the lock is taken; if it throws, nothing has been appended.
  const std::vector<float> samples = audioConverter_.resampleBuffer(buffer);
  appendSamples(samples);
}

void StreamingUnifiedAsrManager::appendSamples(std::span<const float> samples) {
  std::lock_guard lock(stateMutex_);
  samples_.insert(samples_.end(), samples.begin(), samples.end());
  // Vocabulary audio is kept only while a booster is installed, for rescoring its segment later.
  if (vocabularyBoosting_) vocabAudio_.insert(vocabAudio_.end(), samples.begin(), samples.end());
}

std::shared_ptr<const UnifiedModelSet> StreamingUnifiedAsrManager::requireModels() const {
  std::lock_guard lock(stateMutex_);
  // Returns a shared copy, so a window in progress keeps its models even if cleanup() releases
  // models_ meanwhile.
  if (!models_) throw ASRError::notInitialized();
  return models_;
}

void StreamingUnifiedAsrManager::processBufferedAudio() {
  std::lock_guard operation(operationMutex_);
  processWindows(false);
}

std::string StreamingUnifiedAsrManager::finish() {
  std::lock_guard operation(operationMutex_);
  // All windows, including the last one, run before the state lock is taken to read the text.
  processWindows(true);
  std::lock_guard lock(stateMutex_);
  return currentTranscriptLocked();
}

void StreamingUnifiedAsrManager::processWindows(bool isFinal) {
  const auto models = requireModels();
  // A final pass needs the tokenizer to produce text; a non-final pass without it still collects
  // token ids.
  if (isFinal && !models->tokenizer) throw ASRError::notInitialized();
  for (;;) {
    std::optional<UnifiedStreamingWindower::Plan> plan;
    {
      std::lock_guard lock(stateMutex_);
      // The global end of the received audio: the first retained sample's index plus the retained
      // count. For example, 16000 + 20000 = 36000.
      plan = windower_.nextWindow(samplesGlobalStart_ + static_cast<std::int64_t>(samples_.size()), isFinal);
    }
    if (!plan) break;
    // Runs without the state lock, so appendAudio can continue during encoding.
    processWindow(*plan, *models);
    std::lock_guard lock(stateMutex_);
    // Trims after each window so the buffer stays bounded during a long stream.
    trimSamplesLocked();
  }
  maybeRescoreSegment(isFinal);
}

void StreamingUnifiedAsrManager::processWindow(const UnifiedStreamingWindower::Plan& plan,
                                               const UnifiedModelSet& models) {
  if (!models.encoder) throw ASRError::notInitialized();
  std::vector<float>& window = windowBuffer_;
  // The window is zero-filled to full length; a shorter last window leaves zeros past validCount.
  window.assign(static_cast<std::size_t>(config_.windowSamples()), 0.0f);
  std::int64_t validCount = 0;
  {
    std::lock_guard lock(stateMutex_);
    // Converts global sample positions into buffer indices. With samplesGlobalStart_ 16000 and a
    // plan of 16000 to 48000, the copy covers indices 0 to 32000. A negative start means the
    // samples were already trimmed.
    const std::int64_t a = plan.startSample - samplesGlobalStart_;
    const std::int64_t b = plan.endSample - samplesGlobalStart_;
    if (a < 0 || b > static_cast<std::int64_t>(samples_.size()) || b - a > static_cast<std::int64_t>(window.size()))
      throw ASRError::processingFailed("Streaming window out of range (trimmed too aggressively)");
    std::copy(samples_.begin() + a, samples_.begin() + b, window.begin());
    validCount = b - a;
  }
  // validCount tells the feature extractor how much of the zero-padded window is real audio.
  auto features = models.melExtractor.features(window, validCount);
  const auto output =
      models.encoder->prediction(UnifiedFeatureProviders::encoder(std::move(features.mel), std::move(features.length)));
  const auto encoded = output.multiArray("encoder");
  const auto encodedLength = output.multiArray("encoder_length");
  if (!encoded || !encodedLength || encodedLength->count() < 1)
    throw ASRError::processingFailed("Unified encoder failed to produce output");
  if (encoded->shape().size() != 3)
    throw ASRError::processingFailed("Unified encoder output has shape " + encoded->shapeDescription() +
                                     ", expected [1, D, T]");
  const double reported = encodedLength->value(0);
  const std::int64_t frames = encoded->shape()[2];
  // A length no frame count can be (negative, not a number) decodes nothing.
  const std::int64_t length = reported >= 0 ? static_cast<std::int64_t>(std::min(reported, static_cast<double>(frames))) : 0;
  // The look-ahead frames at the end are left for a later window. With 30 frames and 5
  // right-context frames, frames 0 to 25 of this window are candidates.
  const std::int64_t last = std::min(frames, length) - plan.rightContextFrames;

  std::int64_t first = 0;
  {
    std::lock_guard lock(stateMutex_);
    // Frames before decodedFrames were decoded by earlier windows. With decodedFrames 100,
    // startFrame 90 and last 25, decoding starts at local frame 10 and decodedFrames moves to 115.
    // It advances before decoding, so a failed window is never decoded twice.
    first = windower_.decodedFrames - plan.startFrame;
    if (first >= 0 && first < last) windower_.decodedFrames = plan.startFrame + last;
  }
  std::vector<UnifiedRnntDecoder::Emission> emissions;
  if (first >= 0 && first < last && rnntDecoder_) emissions = rnntDecoder_->decode(*encoded, first, last, plan.startFrame);

  // Frame times are in seconds. For example, 1280 samples per frame at 16000 Hz is 0.08 s per
  // frame.
  const double secondsPerFrame = static_cast<double>(config_.frameSamples) / static_cast<double>(config_.sampleRate);
  PartialTranscriptCallback callback;
  std::string transcript;
  {
    std::lock_guard lock(stateMutex_);
    for (const auto& emission : emissions) {
      accumulatedTokenIds_.push_back(emission.token);
      // Token ids are recorded even when there is no tokenizer or the piece is unknown; only
      // timings and text need a piece.
      if (!models.tokenizer) continue;
      const auto piece = models.tokenizer->piece(emission.token);
      if (!piece) continue;
      const double start = secondsPerFrame * static_cast<double>(emission.frame);
      TokenTiming timing{UnifiedTokenText::spacedPiece(*piece), emission.token, start, start + secondsPerFrame,
                         emission.prob};
      UnifiedTokenText::appendTiming(pendingTokenTimings_, timing);
      // With boosting on, text waits in vocabTimings_ for segment rescoring; otherwise it goes
      // straight into the cache.
      if (vocabularyBoosting_)
        UnifiedTokenText::appendTiming(vocabTimings_, std::move(timing));
      else
        transcriptCache_ += timing.token;
    }
    ++processedChunks_;
    // The callback and text are copied under the lock and called after it is released, so the
    // callback may call the getters without deadlock.
    if (!emissions.empty() && partialCallback_) {
      callback = partialCallback_;
      transcript = currentTranscriptLocked();
    }
  }
  if (callback) callback(transcript);
}

void StreamingUnifiedAsrManager::trimSamplesLocked() {
  // One window of audio is kept behind the windower's consumed position. With 48000 consumed and a
  // 32000-sample window, samples before 16000 are dropped.
  const std::int64_t keep = windower_.consumedSamples - config_.windowSamples();
  const std::int64_t drop = keep - samplesGlobalStart_;
  // Nothing is dropped when the keep point is not past the current start or lies beyond the
  // retained samples.
  if (drop > 0 && drop <= static_cast<std::int64_t>(samples_.size())) {
    samples_.erase(samples_.begin(), samples_.begin() + drop);
    samplesGlobalStart_ = keep;
  }
}

std::string StreamingUnifiedAsrManager::currentTranscriptLocked() const {
  // finishText trims both ends of the cached spaced text on every read; the cache itself stays
  // untrimmed.
  if (!vocabularyBoosting_) return Tokenizer::finishText(transcriptCache_);
  std::string text = rescoredTranscript_;
  for (const auto& timing : vocabTimings_) text += timing.token;
  return Tokenizer::finishText(text);
}

std::string StreamingUnifiedAsrManager::getPartialTranscript() const {
  std::lock_guard lock(stateMutex_);
  return currentTranscriptLocked();
}

void StreamingUnifiedAsrManager::setPartialTranscriptCallback(PartialTranscriptCallback callback) {
  std::lock_guard lock(stateMutex_);
  partialCallback_ = std::move(callback);
}

std::vector<TokenTiming> StreamingUnifiedAsrManager::consumeTokenTimings() {
  std::lock_guard lock(stateMutex_);
  // Hands over the pending timings and leaves the list empty, so each timing is returned once.
  return std::exchange(pendingTokenTimings_, {});
}

// Word timings are built only from the token timings consumed here, so this also empties
// consumeTokenTimings.
std::vector<WordTiming> StreamingUnifiedAsrManager::consumeWordTimings() { return buildWordTimings(consumeTokenTimings()); }

void StreamingUnifiedAsrManager::reset() {
  std::lock_guard operation(operationMutex_);
  resetLocked();
}

// Clears all audio, text, timings and the windower under the state lock, keeping the models,
// booster and callback.
void StreamingUnifiedAsrManager::resetLocked() {
  {
    std::lock_guard lock(stateMutex_);
    samples_.clear();
    samplesGlobalStart_ = 0;
    windower_ = UnifiedStreamingWindower{config_, 0, 0, false};
    accumulatedTokenIds_.clear();
    transcriptCache_.clear();
    pendingTokenTimings_.clear();
    processedChunks_ = 0;
    rescoredTranscript_.clear();
    vocabTimings_.clear();
    vocabAudio_.clear();
    vocabAudioGlobalStart_ = 0;
  }
  // The decoder state is reset outside the state lock, since only the operation lock guards the
  // decoder.
  if (rnntDecoder_) rnntDecoder_->reset();
}

void StreamingUnifiedAsrManager::cleanup() noexcept {
  std::lock_guard operation(operationMutex_);
  // Keeps cleanup noexcept: a failed reset still leads to the models and decoder being released
  // below.
  try {
    resetLocked();
  } catch (const std::exception&) {
    // Releasing the models below is what matters; a fresh load resets the decoder anyway.
  }
  rnntDecoder_.reset();
  {
    std::lock_guard lock(stateMutex_);
    // Later operations then throw notInitialized until models are loaded again.
    models_.reset();
  }
  logger_.info("StreamingUnifiedAsrManager resources cleaned up");
}

// Returns a copy taken under the lock, so the caller's vector does not change as new windows are
// decoded.
std::vector<std::int64_t> StreamingUnifiedAsrManager::accumulatedTokenIds() const {
  std::lock_guard lock(stateMutex_);
  return accumulatedTokenIds_;
}

std::int64_t StreamingUnifiedAsrManager::processedChunks() const {
  std::lock_guard lock(stateMutex_);
  return processedChunks_;
}

std::int64_t StreamingUnifiedAsrManager::samplesGlobalStart() const {
  std::lock_guard lock(stateMutex_);
  return samplesGlobalStart_;
}

std::size_t StreamingUnifiedAsrManager::retainedSampleCount() const {
  std::lock_guard lock(stateMutex_);
  return samples_.size();
}

UnifiedStreamingWindower StreamingUnifiedAsrManager::windower() const {
  std::lock_guard lock(stateMutex_);
  return windower_;
}

std::size_t StreamingUnifiedAsrManager::vocabAudioCount() const {
  std::lock_guard lock(stateMutex_);
  return vocabAudio_.size();
}

std::int64_t StreamingUnifiedAsrManager::vocabAudioGlobalStart() const {
  std::lock_guard lock(stateMutex_);
  return vocabAudioGlobalStart_;
}

}  // namespace tessaro

/*
 * Turns pushed PCM buffers into a transcript on one worker thread. streamAudio writes into a value
 * stream whose single reader is the worker that startStreaming starts. The worker converts each
 * buffer to float samples, hands them to window processing and flushes what is left when the input
 * ends. mutex_ guards the state shared by the worker and callers, and workerMutex_ guards the
 * thread slot. Models must be loaded before startStreaming, and finish waits for the worker before
 * it builds the final text.
 */
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/SlidingWindowAsrManager.h"

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "TessaroAudio/Shared/DoubleText.h"

#include <utility>

namespace tessaro {

const AppLogger& SlidingWindowAsrManager::logger() {
  static const AppLogger instance("SlidingWindowASR");
  return instance;
}

SlidingWindowAsrManager::SlidingWindowAsrManager(SlidingWindowAsrConfig config)
    : SlidingWindowAsrManager(std::move(config), ValueContinuation<AudioPCMBuffer>::make()) {}

// The sample lengths are fixed here from the configuration: the default 11 s chunk and 2 s
// contexts give 176000, 32000 and 32000.
SlidingWindowAsrManager::SlidingWindowAsrManager(SlidingWindowAsrConfig config, InputEnds input)
    : config_(std::move(config)),
      chunkSamples_(SlidingWindowAsrConfig::samplesOf(config_.chunkSeconds)),
      leftSamples_(SlidingWindowAsrConfig::samplesOf(config_.leftContextSeconds)),
      rightSamples_(SlidingWindowAsrConfig::samplesOf(config_.rightContextSeconds)),
      inputSequence_(std::move(input.first)),
      inputBuilder_(std::move(input.second)) {
  logger().info("Initialized SlidingWindowAsrManager with config: chunk=" + doubleText(config_.chunkSeconds) +
                "s left=" + doubleText(config_.leftContextSeconds) + "s right=" +
                doubleText(config_.rightContextSeconds) + "s");
}

// Ending the input wakes a worker that waits for audio, and cancelling stops it, so the join can
// return; a std::thread must be joined before it is destroyed.
SlidingWindowAsrManager::~SlidingWindowAsrManager() {
  inputBuilder_.finish();
  {
    std::lock_guard lock(mutex_);
    if (recognizerCancellation_) recognizerCancellation_->cancel();
  }
  waitUntilStopped();
}

std::string SlidingWindowAsrManager::volatileTranscript() const {
  std::lock_guard lock(mutex_);
  return volatileTranscript_;
}

std::string SlidingWindowAsrManager::confirmedTranscript() const {
  std::lock_guard lock(mutex_);
  return confirmedTranscript_;
}

AudioSource SlidingWindowAsrManager::source() const {
  std::lock_guard lock(mutex_);
  return audioSource_;
}

int64_t SlidingWindowAsrManager::processedChunks() const {
  std::lock_guard lock(mutex_);
  return processedChunks_;
}

int64_t SlidingWindowAsrManager::failedWindowCount() const {
  std::lock_guard lock(mutex_);
  return failedWindowCount_;
}

void SlidingWindowAsrManager::configureVocabularyBoosting(CustomVocabularyContext vocabulary,
                                                          const CtcModels& ctcModels,
                                                          std::optional<VocabularyRescorer::Config> config,
                                                          const platform::Folders& folders) {
  // Counted before the vocabulary is moved into the session; the log calls more than 10 terms a
  // large vocabulary.
  const std::size_t terms = vocabulary.terms().size();
  auto session =
      std::make_shared<const VocabularyBoostingSession>(std::move(vocabulary), ctcModels, std::move(config), folders);
  {
    std::lock_guard lock(mutex_);
    vocabularyBoosting_ = std::move(session);
  }
  logger().info("Vocabulary boosting configured with " + std::to_string(terms) +
                " terms (isLargeVocab: " + (terms > 10 ? "true" : "false") + ")");
}

void SlidingWindowAsrManager::loadModels(const std::optional<std::filesystem::path>& directory,
                                         const DownloadProgressHandler& progressHandler) {
  logger().info("Loading ASR models...");
  // Always the v3 model with int8 encoder precision; load reads the folder that download returns,
  // with the same progress handler.
  const auto folder = AsrModels::download(directory, false, AsrModelVersion::v3, ParakeetEncoderPrecision::int8,
                                          progressHandler);
  const AsrModels models = AsrModels::load(folder, std::nullopt, AsrModelVersion::v3,
                                           ParakeetEncoderPrecision::int8, std::nullopt, progressHandler);
  loadModels(models);
}

void SlidingWindowAsrManager::loadModels(const AsrModels& models) {
  logger().info("Loading SlidingWindowAsrManager with provided models");
  // Built from config_.asrConfig(), so the configuration's decoding settings apply to this
  // recognizer.
  auto recognizer = std::make_shared<AsrManager>(config_.asrConfig());
  {
    std::lock_guard lock(mutex_);
    asrManager_ = recognizer;
  }
  recognizer->loadModels(models);
  logger().info("SlidingWindowAsrManager loaded successfully");
}

void SlidingWindowAsrManager::startStreaming(AudioSource source) {
  // Validated first, so an invalid configuration throws before any state changes.
  config_.validate();
  std::lock_guard worker(workerMutex_);
  std::shared_ptr<platform::CancellationSource> cancellation;
  {
    std::lock_guard lock(mutex_);
    if (!asrManager_) throw ASRError::notInitialized();
    // The input admits one reader: a second worker would split the audio.
    if (recognizerReading_) throw SlidingWindowAsrError::streamAlreadyExists(source);
    logger().info("Starting sliding-window ASR engine for source: " + std::string(audioSourceName(source)) + "...");
    audioSource_ = source;
    // A new run starts with fresh decoder state, tokens and failure record; transcripts, window
    // texts and the sample buffer stay as they are until reset().
    decoderState_.emplace(asrManager_->decoderLayerCount());
    accumulatedTokens_.clear();
    accumulatedTokenTimestamps_.clear();
    failedWindowCount_ = 0;
    lastWindowError_.reset();
    cancellation = std::make_shared<platform::CancellationSource>();
    recognizerCancellation_ = cancellation;
    recognizerReading_ = true;
  }
  // A worker that has ended is joined before its slot is reused.
  if (recognizerThread_.joinable()) recognizerThread_.join();
  // The worker gets a copy of the input stream and a token of this run's own cancellation source,
  // so cancelling a later run does not reach it.
  recognizerThread_ = std::thread([this, input = inputSequence_, token = cancellation->token()] {
    recognize(input, token);
  });
  logger().info("Sliding-window ASR engine started successfully");
}

void SlidingWindowAsrManager::streamAudio(AudioPCMBuffer buffer) { inputBuilder_.yield(std::move(buffer)); }

SlidingWindowAsrManager::UpdateStream SlidingWindowAsrManager::transcriptionUpdates() {
  auto [stream, continuation] = ValueContinuation<SlidingWindowTranscriptionUpdate>::make();
  std::lock_guard lock(mutex_);
  // The earlier listener's loop ends instead of waiting for updates that go elsewhere.
  if (updateContinuation_) updateContinuation_->finish();
  updateContinuation_ = continuation;
  return stream;
}

void SlidingWindowAsrManager::recognize(ValueStream<AudioPCMBuffer> input, platform::CancellationToken cancellation) {
  logger().info("Recognition task started, waiting for audio...");
  bool cancelled = false;
  while (!cancellation.isCancelled()) {
    // next() blocks until a buffer arrives and yields nothing once the input is finished, which
    // ends the loop.
    std::optional<AudioPCMBuffer> buffer = input.next();
    if (!buffer) break;
    std::vector<float> samples;
    try {
      samples = samplesOf(*buffer);
    } catch (const platform::CancellationError&) {
      cancelled = true;
      break;
    } catch (const std::exception& error) {
      // A failure that comes while cancellation is pending counts as the cancellation itself, not
      // as a bad buffer.
      if (cancellation.isCancelled()) {
        cancelled = true;
        break;
      }
      const auto failure = SlidingWindowAsrError::audioBufferProcessingFailed(error.what());
      logger().error(std::string("Audio buffer processing error: ") + failure.what());
      // The buffer is dropped and reading goes on; for this kind, recovery only logs.
      attemptErrorRecovery(failure);
      continue;
    }
    appendSamplesAndProcess(samples, cancellation);
  }
  // Remaining samples are processed unless conversion reported cancellation.
  if (!cancelled) {
    flushRemaining(cancellation);
    logger().info("Recognition task completed");
  }
  // Cleared last, under the lock, so startStreaming can start a new worker only once this one is
  // done with the input.
  std::lock_guard lock(mutex_);
  recognizerReading_ = false;
}

std::vector<float> SlidingWindowAsrManager::samplesOf(const AudioPCMBuffer& buffer) const {
  const AudioFormat& format = buffer.format();
  const AudioFormat& target = audioConverter_.targetFormat();
  // A matching format is copied straight from channel 0; a null channel or zero frames give no
  // samples, and any other format goes through the converter.
  if (format.sampleRate == target.sampleRate && format.channelCount == target.channelCount &&
      format.commonFormat == target.commonFormat && format.interleaved == target.interleaved) {
    const float* channel = buffer.floatChannelData(0);
    if (!channel || buffer.frameLength() == 0) return {};
    return std::vector<float>(channel, channel + buffer.frameLength());
  }
  return audioConverter_.resampleBuffer(buffer);
}

std::string SlidingWindowAsrManager::finish() {
  logger().info("Finishing sliding-window ASR...");
  inputBuilder_.finish();
  // finish only ends the input, so unless the run was cancelled the worker flushes the remaining
  // audio before the join returns.
  waitUntilStopped();

  std::lock_guard lock(mutex_);
  // When every window failed (e.g. two failures and no processed chunk), the last error is thrown
  // instead of an empty text.
  if (processedChunks_ == 0 && lastWindowError_) {
    logger().error("All " + std::to_string(failedWindowCount_) +
                   " window(s) failed to process; throwing last error instead of returning an empty transcript");
    throw *lastWindowError_;
  }
  if (failedWindowCount_ > 0)
    logger().warning(std::to_string(failedWindowCount_) +
                     " window(s) failed during streaming; transcript may be missing segments");

  std::string transcript;
  auto append = [&](const std::string& text) {
    if (text.empty()) return;
    if (!transcript.empty()) transcript += ' ';
    transcript += text;
  };
  // Sources in order: with vocabulary boosting the per-window texts; else the recognizer's
  // decoding of all accumulated tokens; else the confirmed text, then the volatile one. Empty
  // parts are skipped and the rest are joined by single spaces.
  if (vocabularyBoosting_) {
    for (const std::string& text : windowTexts_) append(text);
  } else if (!accumulatedTokens_.empty() && asrManager_) {
    transcript = asrManager_->convertTokensToText(accumulatedTokens_);
  } else {
    append(confirmedTranscript_);
    append(volatileTranscript_);
  }
  logger().info("Final transcription: " + std::to_string(transcript.size()) + " characters");
  return transcript;
}

void SlidingWindowAsrManager::reset() {
  // Clears text, counters, buffers and window position but leaves the worker, the input and the
  // listener alone; decoder state is rebuilt only when a recognizer is loaded.
  std::lock_guard lock(mutex_);
  volatileTranscript_.clear();
  confirmedTranscript_.clear();
  windowTexts_.clear();
  processedChunks_ = 0;
  failedWindowCount_ = 0;
  lastWindowError_.reset();
  sampleBuffer_.clear();
  bufferStartIndex_ = 0;
  nextWindowCenterStart_ = 0;
  if (asrManager_) decoderState_.emplace(asrManager_->decoderLayerCount());
  accumulatedTokens_.clear();
  accumulatedTokenTimestamps_.clear();
  logger().info("SlidingWindowAsrManager reset for source: " + std::string(audioSourceName(audioSource_)));
}

void SlidingWindowAsrManager::cancel() {
  // The input ends first so that a worker blocked in next() wakes; then the token stops it and the
  // listener's stream ends. Nothing here waits for the worker.
  inputBuilder_.finish();
  std::lock_guard lock(mutex_);
  if (recognizerCancellation_) recognizerCancellation_->cancel();
  if (updateContinuation_) updateContinuation_->finish();
  logger().info("SlidingWindowAsrManager cancelled");
}

void SlidingWindowAsrManager::cleanup() {
  cancel();
  std::lock_guard lock(mutex_);
  // The recognizer's own cleanup runs before it is dropped; afterwards startStreaming throws
  // notInitialized until models are loaded again.
  if (asrManager_) {
    asrManager_->cleanup();
    asrManager_.reset();
  }
  logger().info("SlidingWindowAsrManager resources cleaned up");
}

void SlidingWindowAsrManager::waitUntilStopped() {
  std::lock_guard worker(workerMutex_);
  if (recognizerThread_.joinable()) recognizerThread_.join();
}

void SlidingWindowAsrManager::attemptErrorRecovery(const std::exception& error) {
  // Only a SlidingWindowAsrError carries a kind; any other exception resets the decoder.
  const auto* windowError = dynamic_cast<const SlidingWindowAsrError*>(&error);
  logger().warning("Attempting error recovery for: " +
                   (windowError ? windowError->debugText() : std::string(error.what())));
  if (!windowError) {
    resetDecoderForRecovery();
    return;
  }
  using Kind = SlidingWindowAsrError::Kind;
  switch (windowError->kind()) {
    case Kind::streamAlreadyExists:
      logger().error("Stream already exists - cannot recover automatically");
      break;
    case Kind::audioBufferProcessingFailed:
      logger().info("Recovering from audio buffer error");
      break;
    case Kind::audioConversionFailed:
      logger().info("Recovering from audio conversion error");
      break;
    // Of all kinds, only model processing failures reset the decoder; the rest only log.
    case Kind::modelProcessingFailed:
      logger().info("Recovering from model processing error - resetting decoder state");
      resetDecoderForRecovery();
      break;
    case Kind::invalidConfiguration:
      logger().error("Configuration error cannot be recovered automatically");
      break;
    case Kind::modelsNotLoaded:
      logger().error("Models not loaded - cannot recover automatically");
      break;
    case Kind::bufferOverflow:
      logger().info("Buffer overflow handled automatically");
      break;
  }
}

void SlidingWindowAsrManager::resetDecoderForRecovery() {
  std::lock_guard lock(mutex_);
  if (!asrManager_) return;
  decoderState_.emplace(asrManager_->decoderLayerCount());
  logger().info("Successfully reset decoder state during error recovery");
}

}  // namespace tessaro

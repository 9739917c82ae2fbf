/*
 * Runs a streaming recognizer over fixed-size chunks of 16 kHz audio. Models are loaded into a set
 * without holding a lock, then swapped in by install. Incoming audio is resampled into a buffer,
 * and each full chunk is decoded and then committed, advancing the buffer by the preset's shift.
 * Two mutexes split the work: operationMutex_ serialises whole operations (load, process, finish,
 * reset, cleanup), and stateMutex_ is held only briefly around fields, so getters can read while a
 * chunk decodes. Accumulated tokens, timestamps and the spaced transcript persist across chunks
 * until finish or reset.
 */
#include "TessaroAudio/ASR/Parakeet/Streaming/EOU/StreamingEouAsrManager.h"

#include "TessaroAudio/ModelNames/AsrModelNames.h"
#include "TessaroAudio/Shared/DefaultModelConfiguration.h"
#include "TessaroAudio/Shared/Download/ModelHub.h"
#include "platform/files/AtomicWrite.h"
#include "platform/folders/Folders.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace tessaro {

namespace fs = std::filesystem;
namespace ml = platform::ml;

namespace {

// Used only to turn seconds of injected silence into samples; it matches the 16000 passed to the
// mel processor.
constexpr double sampleRate = 16000.0;

}  // namespace

StreamingEouAsrManager::StreamingEouAsrManager(ml::ModelConfiguration configuration, StreamingChunkSize chunkSize,
                                               std::int64_t eouDebounceMs, bool debugFeatures,
                                               const platform::Environment& environment)
    : chunkSize_(chunkSize),
      debugFeatures_(debugFeatures),
      environment_(environment),
      melProcessor_(16000, 128, 512, 160, 400, 0.97f, 1, 5.9604645e-8f, AudioMelSpectrogram::LogFloorMode::additive,
                    false),
      configuration_(std::move(configuration)),
      eouDebounceMs_(eouDebounceMs) {
  logger_.info("Initialized with chunk size: " + std::to_string(durationMs(chunkSize_)) +
               "ms, EOU debounce: " + std::to_string(eouDebounceMs_) + "ms");
}

StreamingEouAsrManager::~StreamingEouAsrManager() = default;

ml::ModelConfiguration StreamingEouAsrManager::defaultConfiguration() {
  return MLModelConfigurationUtils::defaultConfiguration(ml::ComputeUnits::cpuAndNeuralEngine);
}

// Throws when the platform reports no application support folder.
fs::path StreamingEouAsrManager::defaultCacheDirectory() {
  const fs::path support = platform::XdgFolders::shared().applicationSupport();
  if (support.empty()) throw std::runtime_error("Cannot locate the application support folder for the EOU models");
  return support / "TessaroAudio" / "Models" / "parakeet-eou-streaming";
}

// Every getter takes the state lock. The vector getters below return copies, so callers get a
// consistent snapshot while decoding continues.
bool StreamingEouAsrManager::eouDetected() const {
  std::lock_guard lock(stateMutex_);
  return eouDetected_;
}

std::int64_t StreamingEouAsrManager::eouDebounceMs() const {
  std::lock_guard lock(stateMutex_);
  return eouDebounceMs_;
}

void StreamingEouAsrManager::setEouDebounceMs(std::int64_t milliseconds) {
  std::lock_guard lock(stateMutex_);
  eouDebounceMs_ = milliseconds;
}

ml::ModelConfiguration StreamingEouAsrManager::configuration() const {
  std::lock_guard lock(stateMutex_);
  return configuration_;
}

void StreamingEouAsrManager::setEouCallback(TranscriptCallback callback) {
  std::lock_guard lock(stateMutex_);
  eouCallback_ = std::move(callback);
}

void StreamingEouAsrManager::setPartialCallback(TranscriptCallback callback) {
  std::lock_guard lock(stateMutex_);
  partialCallback_ = std::move(callback);
}

void StreamingEouAsrManager::setPartialTranscriptCallback(PartialTranscriptCallback callback) {
  setPartialCallback(std::move(callback));
}

std::vector<std::int64_t> StreamingEouAsrManager::getTokenTimestampsMs() const {
  std::lock_guard lock(stateMutex_);
  return accumulatedTokenTimestampsMs_;
}

std::vector<std::string> StreamingEouAsrManager::getRawTokenStrings() const {
  std::lock_guard lock(stateMutex_);
  return accumulatedRawTokenStrings_;
}

std::vector<std::int64_t> StreamingEouAsrManager::getEouTimestampsMs() const {
  std::lock_guard lock(stateMutex_);
  return accumulatedEouTimestampsMs_;
}

std::string StreamingEouAsrManager::getPartialTranscript() const {
  std::lock_guard lock(stateMutex_);
  return transcriptLocked();
}

// The caller must hold stateMutex_. The text is empty until a tokenizer is installed.
std::string StreamingEouAsrManager::transcriptLocked() const {
  return tokenizer_ ? Tokenizer::finishText(spacedTranscript_) : std::string();
}

std::string StreamingEouAsrManager::displayName() const {
  return "Parakeet EOU 120M (" + std::to_string(durationMs(chunkSize_)) + "ms)";
}

std::size_t StreamingEouAsrManager::bufferedSampleCount() const {
  std::lock_guard lock(stateMutex_);
  return audioBuffer_.size();
}

std::int64_t StreamingEouAsrManager::processedChunks() const {
  std::lock_guard lock(stateMutex_);
  return processedChunks_;
}

std::int64_t StreamingEouAsrManager::totalSamplesProcessed() const {
  std::lock_guard lock(stateMutex_);
  return totalSamplesProcessed_;
}

// Runs without the state lock and touches no decoding state, so a load does not block getters. The
// fused model is used only when the variable is exactly "1" and the file exists; otherwise the
// decoder works from the separate decoder and joint models.
StreamingEouAsrManager::ModelSet StreamingEouAsrManager::loadSet(const fs::path& folder,
                                                                 const ml::ModelConfiguration& configuration) const {
  logger_.info("Loading CoreML models from " + folder.string() + "...");
  ModelSet set;
  set.configuration = configuration;
  set.streamingEncoder = ml::Model::load(folder / ModelNames::ParakeetEOU::encoderFile, configuration);
  set.decoder = ml::Model::load(folder / ModelNames::ParakeetEOU::decoderFile, configuration);
  set.joint = ml::Model::load(folder / ModelNames::ParakeetEOU::jointFile, configuration);
  set.tokenizer = std::make_shared<const Tokenizer>(folder / ModelNames::ParakeetEOU::vocab);

  std::shared_ptr<const ml::Model> fused;
  if (environment_.get(std::string(fusedEnvironmentVariable)) == "1") {
    const fs::path fusedFolder = folder / fusedModelFile;
    if (fs::exists(fusedFolder)) {
      fused = ml::Model::load(fusedFolder, configuration);
      logger_.info("TESSARO_EOU_FUSED=1: using fused decoder+joint_decision (1 dispatch per RNNT step)");
    } else {
      logger_.warning("TESSARO_EOU_FUSED=1 set but " + std::string(fusedModelFile) + " not found in " +
                      folder.string() + "; using reference decoder+joint path");
    }
  }
  set.rnntDecoder = std::make_shared<RnntDecoder>(set.decoder, set.joint, fused);
  set.caches = freshCaches();
  return set;
}

// The whole set is swapped under one lock, so no reader sees a mix of old and new models. The
// spaced transcript is rebuilt from the accumulated ids with the new tokenizer, so the text
// survives a reload. Buffered audio is discarded.
void StreamingEouAsrManager::install(ModelSet set) {
  {
    std::lock_guard lock(stateMutex_);
    configuration_ = std::move(set.configuration);
    streamingEncoder_ = std::move(set.streamingEncoder);
    decoder_ = std::move(set.decoder);
    joint_ = std::move(set.joint);
    rnntDecoder_ = std::move(set.rnntDecoder);
    tokenizer_ = std::move(set.tokenizer);
    spacedTranscript_.clear();
    for (std::int64_t id : accumulatedTokenIds_) tokenizer_->appendSpacedPiece(spacedTranscript_, id);
    caches_ = std::move(set.caches);
    audioBuffer_.clear();
  }
  logger_.info("Models loaded successfully.");
}

// The operation lock is held for the whole load, so no chunk decodes while models change.
// configuration() takes the other mutex, so the call does not deadlock.
void StreamingEouAsrManager::loadModels(const fs::path& folder) {
  std::lock_guard operation(operationMutex_);
  install(loadSet(folder, configuration()));
}

void StreamingEouAsrManager::loadModels(const std::optional<fs::path>& baseFolder,
                                        const std::optional<ml::ModelConfiguration>& configuration,
                                        const DownloadProgressHandler& progressHandler,
                                        const platform::CancellationToken& cancellation) {
  std::lock_guard operation(operationMutex_);
  const ml::ModelConfiguration chosen = configuration.value_or(this->configuration());
  const fs::path base = baseFolder.value_or(defaultCacheDirectory());
  const Repo repository = repo(chunkSize_);
  const fs::path folder = base / std::string(folderName(repository));
  // The lambda builds the set from the preset repository's folder under the chosen base.
  const std::function<ModelSet()> load = [&] { return loadSet(folder, chosen); };
  install(ModelHub::loadWithRecovery<ModelSet>(repository, base, ModelNames::ParakeetEOU::requiredModels(),
                                               std::nullopt, DownloadConfig::defaultConfig(), progressHandler, load,
                                               cancellation));
}

void StreamingEouAsrManager::loadModels() { loadModels(std::nullopt, std::nullopt, {}); }

// Resampling runs outside the lock; only the append is guarded.
void StreamingEouAsrManager::appendAudio(const AudioPCMBuffer& buffer) {
  std::vector<float> samples = audioConverter_.resampleBuffer(buffer);
  std::lock_guard lock(stateMutex_);
  audioBuffer_.append(samples);
}

// Always returns an empty string; the text is read through getPartialTranscript or finish.
std::string StreamingEouAsrManager::process(const AudioPCMBuffer& buffer) {
  std::lock_guard operation(operationMutex_);
  appendAudio(buffer);
  processWholeChunks();
  return {};
}

void StreamingEouAsrManager::processBufferedAudio() {
  std::lock_guard operation(operationMutex_);
  processWholeChunks();
}

// The caller holds operationMutex_. Each pass copies one chunk from the buffer's front and decodes
// it outside the state lock, then commits with the shift. The shift can be smaller than the chunk,
// so overlap stays buffered: with ms160, 2560 samples are read and 1280 are advanced. The loop
// stops once fewer than one chunk of samples remain.
void StreamingEouAsrManager::processWholeChunks() {
  const auto chunk = static_cast<std::size_t>(chunkSamples(chunkSize_));
  const auto shift = static_cast<std::size_t>(shiftSamples(chunkSize_));
  for (;;) {
    std::vector<float> samples;
    {
      std::lock_guard lock(stateMutex_);
      if (audioBuffer_.size() < chunk) return;
      samples = audioBuffer_.front(chunk);
    }
    notify(commitChunk(processChunkAndDecode(samples), shift));
  }
}

// After whole chunks, the tail is shorter than a chunk. It is zero-padded to full size but
// committed with its real length, so the buffer empties. finish itself clears only the
// text-related accumulations; counters, EOU flags and decoder state are left for reset.
std::string StreamingEouAsrManager::finish() {
  std::lock_guard operation(operationMutex_);
  processWholeChunks();
  std::vector<float> rest;
  {
    std::lock_guard lock(stateMutex_);
    rest = audioBuffer_.front(audioBuffer_.size());
  }
  if (!rest.empty()) {
    const std::size_t consumed = rest.size();
    rest.resize(static_cast<std::size_t>(chunkSamples(chunkSize_)), 0.0f);
    notify(commitChunk(processChunkAndDecode(rest), consumed));
  }
  std::lock_guard lock(stateMutex_);
  // Without a tokenizer, nothing is cleared and the result is empty.
  if (!tokenizer_) return {};
  std::string text = transcriptLocked();
  accumulatedTokenIds_.clear();
  spacedTranscript_.clear();
  accumulatedTokenTimestampsMs_.clear();
  accumulatedRawTokenStrings_.clear();
  accumulatedEouTimestampsMs_.clear();
  return text;
}

void StreamingEouAsrManager::reset() noexcept {
  std::lock_guard operation(operationMutex_);
  resetLocked();
}

// The caller must hold operationMutex_. The decoder state is reset only when models are loaded,
// and resetStates runs after the state lock is released.
void StreamingEouAsrManager::resetLocked() {
  {
    std::lock_guard lock(stateMutex_);
    audioBuffer_.clear();
    accumulatedTokenIds_.clear();
    spacedTranscript_.clear();
    accumulatedTokenTimestampsMs_.clear();
    accumulatedRawTokenStrings_.clear();
    accumulatedEouTimestampsMs_.clear();
    debugFeatureBuffer_.clear();
    processedChunks_ = 0;
    eouDetected_ = false;
    eouArmed_ = true;
    eouFirstDetectedAt_.reset();
    totalSamplesProcessed_ = 0;
    if (rnntDecoder_) rnntDecoder_->resetState();
  }
  resetStates();
}

// After cleanup, models must be loaded again before any audio is decoded.
void StreamingEouAsrManager::cleanup() noexcept {
  std::lock_guard operation(operationMutex_);
  resetLocked();
  {
    std::lock_guard lock(stateMutex_);
    streamingEncoder_.reset();
    decoder_.reset();
    joint_.reset();
    rnntDecoder_.reset();
    tokenizer_.reset();
    caches_.reset();
  }
  logger_.info("StreamingEouAsrManager resources cleaned up");
}

// Non-finite or negative durations are ignored and fractions of a sample are truncated: 0.5 s adds
// 8000 zeros. Only the state lock is taken, so the zeros wait for the next process or finish call.
void StreamingEouAsrManager::injectSilence(double seconds) {
  if (!std::isfinite(seconds) || seconds < 0) return;
  const double count = std::trunc(seconds * sampleRate);
  if (count > static_cast<double>(std::numeric_limits<std::ptrdiff_t>::max() / 8))
    throw std::length_error("injectSilence: " + std::to_string(seconds) + " s of silence cannot be buffered");
  std::lock_guard lock(stateMutex_);
  audioBuffer_.appendZeros(static_cast<std::size_t>(count));
}

// The features are copied into the JSON under the lock, while the file is written outside it. The
// count is read back from the document, so the log line matches what was saved.
void StreamingEouAsrManager::saveDebugFeatures(const fs::path& file) const {
  nlohmann::json document;
  {
    std::lock_guard lock(stateMutex_);
    document["mel_features"] = debugFeatureBuffer_;
    document["count"] = debugFeatureBuffer_.size();
  }
  const std::size_t count = document["count"].get<std::size_t>();
  platform::writeFileAtomically(file, document.dump(2));
  logger_.info("Dumped " + std::to_string(count) + " features to " + file.string());
}

}  // namespace tessaro

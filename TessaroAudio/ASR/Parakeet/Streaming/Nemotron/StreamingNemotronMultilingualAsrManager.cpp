/*
 * Implements the multilingual recognizer's settings, the seeding of the decoder with a language
 * tag, stream resets, cleanup and the read-only views. Work is split between two locks: operations
 * that run a prediction or rebuild the stream hold operationMutex_ for their whole length, while
 * every field is copied or stored under stateMutex_ only briefly. Seeding and resets follow one
 * pattern: snapshot models and stream under the state lock, run the decoder or build the fresh
 * state without it, then store the result under the lock again. A reset rebuilds the stream and
 * then calls the seeding, which acts only when the forced prefix is on.
 */
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/StreamingNemotronMultilingualAsrManager.h"

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/EncoderCacheManager.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronChunkArrays.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronMultilingualChunkBuffers.h"
#include "TessaroAudio/Shared/DefaultModelConfiguration.h"

namespace tessaro {

namespace ml = platform::ml;

namespace {

// The process environment uses the energy gate's process-wide settings; any other environment is
// read afresh for each recognizer.
NemotronMultilingualEnergyGate gateFor(const platform::Environment& environment) {
  if (&environment == &platform::ProcessEnvironment::shared()) return NemotronMultilingualEnergyGate::processSettings();
  return NemotronMultilingualEnergyGate::read(environment);
}

constexpr const char* kBiasLogVariable = "TESSAROAUDIO_BIAS_LOG";

// The process's flip-report switch is read once.
bool biasLogFor(const platform::Environment& environment) {
  if (&environment == &platform::ProcessEnvironment::shared()) {
    // A function-local static, so the first recognizer built on the process environment fixes the
    // switch for the whole process; later changes to the variable are not seen. Other environments
    // are read on every construction.
    static const bool processSetting = NemotronVocabularyBias::flipLogEnabled(environment.get(kBiasLogVariable));
    return processSetting;
  }
  return NemotronVocabularyBias::flipLogEnabled(environment.get(kBiasLogVariable));
}

}  // namespace

// currentPromptId_ is initialized from config_, which is declared earlier and is therefore already
// default-constructed. The prompt id stays the default configuration's until setLanguage or
// setPromptId changes it.
StreamingNemotronMultilingualAsrManager::StreamingNemotronMultilingualAsrManager(
    std::optional<ml::ModelConfiguration> configuration, const platform::Environment& environment)
    : environment_(environment),
      energyGate_(gateFor(environment)),
      biasLogEnabled_(biasLogFor(environment)),
      rescueSettings_(&environment == &platform::ProcessEnvironment::shared()
                          ? NemotronBlankRescueSettings::processSettings()
                          : NemotronBlankRescueSettings::read(environment)),
      mlConfiguration_(configuration ? std::move(*configuration) : defaultConfiguration()),
      currentPromptId_(static_cast<std::int32_t>(config_.defaultPromptId)) {}

StreamingNemotronMultilingualAsrManager::~StreamingNemotronMultilingualAsrManager() = default;

ml::ModelConfiguration StreamingNemotronMultilingualAsrManager::defaultConfiguration() {
  return MLModelConfigurationUtils::defaultConfiguration(ml::ComputeUnits::cpuAndNeuralEngine);
}

// --- Settings ---------------------------------------------------------------

void StreamingNemotronMultilingualAsrManager::setPartialCallback(TranscriptCallback callback) {
  std::lock_guard lock(stateMutex_);
  partialCallback_ = std::move(callback);
}

// Holds the operation lock because seeding runs a decoder prediction. The state lock is released
// before the log line and the seeding, which takes it again itself.
void StreamingNemotronMultilingualAsrManager::setLanguage(const std::optional<std::string>& language) {
  std::lock_guard operation(operationMutex_);
  std::int64_t id = 0;
  bool seed = false;
  {
    std::lock_guard lock(stateMutex_);
    id = config_.promptId(language);
    // The configuration refuses dictionaries with ids beyond 32 bits.
    currentPromptId_ = static_cast<std::int32_t>(id);
    currentLanguageCode_ = language;
    seed = useForcedPrefix_;
  }
  logger_.info("Prompt id set to " + std::to_string(id) + " for language " + language.value_or("auto"));
  // seedOrLog logs any std::exception, so a failed seed still leaves the prompt id and the
  // language set, with the decoder unseeded.
  if (seed) seedOrLog();
}

void StreamingNemotronMultilingualAsrManager::setForcedPrefix(bool enabled) {
  std::lock_guard operation(operationMutex_);
  {
    std::lock_guard lock(stateMutex_);
    useForcedPrefix_ = enabled;
  }
  logger_.info(std::string("Forced prefix ") + (enabled ? "enabled" : "disabled"));
  if (enabled) seedOrLog();
}

bool StreamingNemotronMultilingualAsrManager::forcedPrefixEnabled() const {
  std::lock_guard lock(stateMutex_);
  return useForcedPrefix_;
}

void StreamingNemotronMultilingualAsrManager::setPromptId(std::int64_t promptId) {
  // Checked before any lock, so an out-of-range id never touches state. Unlike setLanguage, this
  // takes no operation lock and does not reseed the decoder.
  if (promptId < INT32_MIN || promptId > INT32_MAX) {
    logger_.warning("Prompt id " + std::to_string(promptId) + " does not fit in 32 bits; ignoring");
    return;
  }
  std::lock_guard lock(stateMutex_);
  currentPromptId_ = static_cast<std::int32_t>(promptId);
}

std::int64_t StreamingNemotronMultilingualAsrManager::promptId() const { return currentPromptIdValue(); }

std::int32_t StreamingNemotronMultilingualAsrManager::currentPromptIdValue() const {
  std::lock_guard lock(stateMutex_);
  return currentPromptId_;
}

std::optional<std::string> StreamingNemotronMultilingualAsrManager::detectedLanguage() const {
  std::lock_guard lock(stateMutex_);
  return firstDetectedLanguage_;
}

void StreamingNemotronMultilingualAsrManager::recordDetectedLanguage(const std::string& language) {
  std::lock_guard lock(stateMutex_);
  // The first value wins: a later language never replaces one seeded or detected earlier in the
  // stream.
  if (!firstDetectedLanguage_) firstDetectedLanguage_ = language;
}

bool StreamingNemotronMultilingualAsrManager::appendTerminalPunctuation() const {
  std::lock_guard lock(stateMutex_);
  return appendTerminalPunctuation_;
}

void StreamingNemotronMultilingualAsrManager::setAppendTerminalPunctuation(bool enabled) {
  std::lock_guard lock(stateMutex_);
  appendTerminalPunctuation_ = enabled;
}

// --- Forced language prefix -------------------------------------------------

void StreamingNemotronMultilingualAsrManager::applyForcedPrefixIfNeeded() {
  // Unlike setLanguage and setForcedPrefix, this lets a seeding failure reach the caller.
  std::lock_guard operation(operationMutex_);
  seedLocked();
}

void StreamingNemotronMultilingualAsrManager::seedOrLog() {
  try {
    seedLocked();
  } catch (const std::exception& error) {
    logger_.error(std::string("Forced prefix seeding failed: ") + error.what());
  }
}

// The caller holds the operation lock. Feeds the language-tag token alone (shape [1, 1], length 1)
// through the bare decoder, starting from the current h and c states. It stores the new states and
// makes the tag the last token, as if the decoder had emitted it. Returns quietly when the prefix
// is off, no language is set, or the models, the tokenizer, the decoder or the stream are absent.
void StreamingNemotronMultilingualAsrManager::seedLocked() {
  std::shared_ptr<const NemotronMultilingualModelSet> models;
  std::optional<std::string> language;
  std::optional<NemotronMultilingualStreamState> stream;
  {
    std::lock_guard lock(stateMutex_);
    if (!useForcedPrefix_ || !currentLanguageCode_ || !models_ || !models_->tokenizer || !models_->decoder || !stream_)
      return;
    models = models_;
    language = currentLanguageCode_;
    stream = stream_;
  }
  const auto tag = models->tokenizer->langTagTokenId(*language);
  // A language with no tag token in the tokenizer is logged and leaves the state as it is.
  if (!tag) {
    logger_.info("Forced prefix: no lang-tag token for " + *language + "; skipping seed");
    return;
  }
  ml::DictionaryFeatureProvider inputs;
  inputs.set("token", ml::MultiArray::fromValues({1, 1}, ml::DataType::int32, {static_cast<double>(*tag)}));
  inputs.set("token_length", ml::MultiArray::fromValues({1}, ml::DataType::int32, {1.0}));
  inputs.set("h_in", stream->hState);
  inputs.set("c_in", stream->cState);
  const auto output = models->decoder->prediction(inputs);
  const auto h = output.multiArray("h_out");
  const auto c = output.multiArray("c_out");
  // Without both state outputs, nothing is stored and the decoder keeps its earlier state.
  if (!h || !c) {
    logger_.warning("Forced prefix: decoder did not return h_out/c_out; skipping");
    return;
  }
  {
    std::lock_guard lock(stateMutex_);
    // Loads, resets and cleanup take the operation lock too, so the stream is still the one read above.
    if (!stream_) return;
    stream_->hState = *h;
    stream_->cState = *c;
    stream_->lastToken = static_cast<std::int32_t>(*tag);
    // The seeded language counts as the stream's language unless one was recorded already.
    if (!firstDetectedLanguage_) firstDetectedLanguage_ = language;
  }
  logger_.info("Forced prefix: seeded decoder with lang-tag token id " + std::to_string(*tag) + " for " + *language);
}

// --- Stream state -----------------------------------------------------------

NemotronMultilingualStreamState StreamingNemotronMultilingualAsrManager::freshStream(
    const NemotronMultilingualModelSet& models) {
  const NemotronMultilingualStreamingConfig& config = models.config;
  auto caches = EncoderCacheManager::createInitialCaches({config.cacheChannelShape, config.cacheTimeShape, {1}});
  caches.len.setValue(0, 1);
  const std::vector<std::int64_t> stateShape{config.decoderLayers, 1, config.decoderHidden};
  NemotronMultilingualStreamState stream(caches.channel, caches.time, caches.len,
                                         EncoderCacheManager::createZeroArray(stateShape, ml::DataType::float32),
                                         EncoderCacheManager::createZeroArray(stateShape, ml::DataType::float32),
                                         static_cast<std::int32_t>(config.blankIdx));
  // A stateful encoder also gets a new model state, so nothing from an earlier stream carries over
  // into it.
  if (models.encoderIsStateful) stream.encoderState = models.encoder->makeState();
  return stream;
}

// The fresh stream is built before the state lock is taken, so a throw from allocation or
// makeState leaves the old stream in place. The rescue state is cleared; audio, tokens and the
// language are kept, and the decoder is not reseeded.
void StreamingNemotronMultilingualAsrManager::resetStates() {
  std::lock_guard operation(operationMutex_);
  const auto loaded = models();
  if (!loaded) return;
  NemotronMultilingualStreamState fresh = freshStream(*loaded);
  std::lock_guard lock(stateMutex_);
  stream_ = std::move(fresh);
  rescue_ = {};
}

void StreamingNemotronMultilingualAsrManager::reset() noexcept {
  std::lock_guard operation(operationMutex_);
  resetLocked();
}

// The caller holds the operation lock. Audio, tokens, timings, counters and the detected language
// are cleared first, under one lock. If building the fresh stream then fails, the stream is empty
// of audio and tokens but keeps the old encoder and decoder state, and the failure is logged. The
// timing statistics, chunkCount_, lastFinish_ and the chosen language code are left unchanged.
void StreamingNemotronMultilingualAsrManager::resetLocked() {
  std::shared_ptr<const NemotronMultilingualModelSet> loaded;
  {
    std::lock_guard lock(stateMutex_);
    audioBuffer_.clear();
    audioBufferOffset_ = 0;
    accumulatedTokenIds_.clear();
    accumulatedTokenTimings_.clear();
    lastFinishTokenTimings_.clear();
    processedChunks_ = 0;
    absoluteFrameBase_ = 0;
    firstDetectedLanguage_.reset();
    // The bias keeps its match progress from token to token, and that progress must not reach into
    // the new stream.
    if (vocabularyBias_) vocabularyBias_->resetMatchState();
    loaded = models_;
  }
  if (loaded) {
    try {
      NemotronMultilingualStreamState fresh = freshStream(*loaded);
      std::lock_guard lock(stateMutex_);
      stream_ = std::move(fresh);
      rescue_ = {};
    } catch (const std::exception& error) {
      logger_.error(std::string("Failed to reset states: ") + error.what());
    }
  }
  // Reseeds the fresh decoder with the language tag when the forced prefix is on; does nothing
  // otherwise.
  seedOrLog();
}

// Runs the full reset first, including its reseeding with the still-loaded models. Only then does
// it drop the models, the workspace and the stream, so isReadyForAudio becomes false.
void StreamingNemotronMultilingualAsrManager::cleanup() noexcept {
  std::lock_guard operation(operationMutex_);
  resetLocked();
  {
    std::lock_guard lock(stateMutex_);
    models_.reset();
    workspace_.reset();
    stream_.reset();
  }
  logger_.info("StreamingNemotronMultilingualAsrManager resources cleaned up");
}

bool StreamingNemotronMultilingualAsrManager::isReadyForAudio() const {
  std::lock_guard lock(stateMutex_);
  // All four conditions must hold. A set with an encoder whose hasDecodePath() is false, or a set
  // without a workspace, is not ready.
  return models_ && workspace_ && models_->encoder && models_->hasDecodePath();
}

void StreamingNemotronMultilingualAsrManager::requireReadyForAudio() const {
  if (!isReadyForAudio()) throw ASRError::notInitialized();
}

// --- Buffers ----------------------------------------------------------------

ml::MultiArray StreamingNemotronMultilingualAsrManager::prependMelCache(const ml::MultiArray& chunkMel) const {
  // Copies the configuration and the mel cache under the lock and builds the array without it.
  // Before any stream exists, nothing is carried, just as on a stream's first chunk.
  NemotronMultilingualStreamingConfig config;
  std::optional<ml::MultiArray> melCache;
  {
    std::lock_guard lock(stateMutex_);
    config = config_;
    if (stream_) melCache = stream_->melCache;
  }
  return NemotronMultilingualChunkBuffers::prependMelCachePure(melCache, chunkMel, config.totalMelFrames,
                                                               config.melFeatures, config.preEncodeCache);
}

ml::MultiArray StreamingNemotronMultilingualAsrManager::extractMelCache(const ml::MultiArray& chunkMel) const {
  // Reads the configuration once, so the feature count and the cache length come from the same
  // snapshot.
  const NemotronMultilingualStreamingConfig current = config();
  return NemotronMultilingualChunkBuffers::extractMelCachePure(chunkMel, current.melFeatures, current.preEncodeCache);
}

ml::MultiArray StreamingNemotronMultilingualAsrManager::sliceDecoderOutput(const ml::MultiArray& decoderOut) {
  return NemotronChunkArrays::sliceDecoderOutput(decoderOut);
}

// --- Read-only views --------------------------------------------------------

NemotronMultilingualStreamingConfig StreamingNemotronMultilingualAsrManager::config() const {
  std::lock_guard lock(stateMutex_);
  return config_;
}

ml::ModelConfiguration StreamingNemotronMultilingualAsrManager::mlConfiguration() const {
  std::lock_guard lock(stateMutex_);
  return mlConfiguration_;
}

std::shared_ptr<const NemotronMultilingualModelSet> StreamingNemotronMultilingualAsrManager::models() const {
  std::lock_guard lock(stateMutex_);
  return models_;
}

std::optional<NemotronMultilingualStreamState> StreamingNemotronMultilingualAsrManager::streamState() const {
  std::lock_guard lock(stateMutex_);
  return stream_;
}

std::shared_ptr<const StreamingNemotronMultilingualAsrManager::Workspace>
StreamingNemotronMultilingualAsrManager::workspace() const {
  std::lock_guard lock(stateMutex_);
  return workspace_;
}

std::int64_t StreamingNemotronMultilingualAsrManager::jointNoEncProjBatchedK() const {
  std::lock_guard lock(stateMutex_);
  // Without a loaded set, this returns the value carried by a default-constructed model set.
  return models_ ? models_->jointNoEncProjBatchedK : NemotronMultilingualModelSet{}.jointNoEncProjBatchedK;
}

StreamingNemotronMultilingualAsrManager::DecodeStats StreamingNemotronMultilingualAsrManager::lastDecodeStats() const {
  return locked(lastFinish_);
}

template <typename Value>
Value StreamingNemotronMultilingualAsrManager::locked(const Value& field) const {
  std::lock_guard lock(stateMutex_);
  return field;
}

std::uint64_t StreamingNemotronMultilingualAsrManager::prepNanos() const { return locked(prepNanos_); }
std::uint64_t StreamingNemotronMultilingualAsrManager::encNanos() const { return locked(encNanos_); }
std::uint64_t StreamingNemotronMultilingualAsrManager::decNanos() const { return locked(decNanos_); }
std::int64_t StreamingNemotronMultilingualAsrManager::chunkCount() const { return locked(chunkCount_); }
std::int64_t StreamingNemotronMultilingualAsrManager::vadSkipCount() const { return locked(vadSkipCount_); }
std::int64_t StreamingNemotronMultilingualAsrManager::specWindowsTotal() const { return locked(specWindowsTotal_); }
std::int64_t StreamingNemotronMultilingualAsrManager::specWindowsAllBlank() const {
  return locked(specWindowsAllBlank_);
}
std::int64_t StreamingNemotronMultilingualAsrManager::specWindowsHitNonBlank() const {
  return locked(specWindowsHitNonBlank_);
}

std::int64_t StreamingNemotronMultilingualAsrManager::processedChunks() const { return locked(processedChunks_); }
std::int64_t StreamingNemotronMultilingualAsrManager::absoluteFrameBase() const { return locked(absoluteFrameBase_); }
std::int64_t StreamingNemotronMultilingualAsrManager::vadConsecutiveLowChunks() const {
  return locked(vadConsecutiveLowChunks_);
}
std::vector<std::int64_t> StreamingNemotronMultilingualAsrManager::accumulatedTokenIds() const {
  return locked(accumulatedTokenIds_);
}
std::size_t StreamingNemotronMultilingualAsrManager::bufferedSampleCount() const {
  std::lock_guard lock(stateMutex_);
  // Counts every held sample, including those before audioBufferOffset_ that have already been cut
  // into chunks.
  return audioBuffer_.size();
}
std::size_t StreamingNemotronMultilingualAsrManager::audioBufferOffset() const { return locked(audioBufferOffset_); }

std::int64_t StreamingNemotronMultilingualAsrManager::detectedBlankSpanCount() const {
  std::lock_guard lock(stateMutex_);
  return rescue_.detectedBlankSpanCount;
}

std::int64_t StreamingNemotronMultilingualAsrManager::blankRescueCount() const {
  std::lock_guard lock(stateMutex_);
  return rescue_.blankRescueCount;
}

NemotronBlankRescueState StreamingNemotronMultilingualAsrManager::rescueState() const { return locked(rescue_); }

}  // namespace tessaro

/*
 * Transcribes a whole clip by running each layout window through transcribeWindow, merging every
 * later window's tokens into the running result with ChunkProcessor, sorting by frame and
 * collapsing seam duplicates. The tokenizer then spells the text, and the vocabulary booster may
 * rescore it. Entry points that decode, load, reset or clean up hold operationMutex_ for the whole
 * call, and that lock also guards rnntDecoder_. stateMutex_ is held only briefly around the models
 * pointer, configuration, sample buffer, last transcript, callback and booster. Streaming use only
 * buffers samples until finish() transcribes a copy of them.
 */
#include "TessaroAudio/ASR/Parakeet/Unified/UnifiedAsrManager.h"

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Tokenizer.h"
#include "TessaroAudio/ASR/Parakeet/Unified/UnifiedFeatureProviders.h"
#include "TessaroAudio/ASR/Parakeet/Unified/UnifiedTokenText.h"
#include "TessaroAudio/ModelNames/AsrModelNames.h"
#include "TessaroAudio/Shared/AudioSampleSource.h"
#include "TessaroAudio/Shared/Download/ModelHub.h"

#include <algorithm>
#include <stdexcept>

namespace tessaro {

namespace fs = std::filesystem;
namespace ml = platform::ml;

namespace {

// Keeps only ids that fit in an int, so the cast cannot wrap them into other ids.
TokenVocabulary chunkVocabulary(const std::unordered_map<std::int64_t, std::string>& idToToken) {
  TokenVocabulary vocabulary;
  for (const auto& [id, piece] : idToToken)
    if (id >= INT32_MIN && id <= INT32_MAX) vocabulary.emplace(static_cast<int>(id), piece);
  return vocabulary;
}

// Joins the pieces with the tokenizer's spacing rules, then lets the tokenizer finish the text.
std::string textOf(const ChunkTranscript& tokens, const Tokenizer& tokenizer) {
  std::string spaced;
  for (const auto& token : tokens) tokenizer.appendSpacedPiece(spaced, token.token);
  return Tokenizer::finishText(spaced);
}

}  // namespace

// config_ is declared before layout_, so the layout is built from the validated config; a missing
// configuration falls back to the model set's default.
UnifiedAsrManager::UnifiedAsrManager(std::optional<ml::ModelConfiguration> configuration, UnifiedConfig config,
                                     UnifiedEncoderPrecision encoderPrecision)
    : config_(config.validated()),
      encoderPrecision_(encoderPrecision),
      layout_{config_},
      configuration_(configuration ? std::move(*configuration) : UnifiedModelSet::defaultConfiguration()) {}

UnifiedAsrManager::~UnifiedAsrManager() = default;

// Returned by value under the lock, since loads and setMlConfiguration replace it.
ml::ModelConfiguration UnifiedAsrManager::mlConfiguration() const {
  std::lock_guard lock(stateMutex_);
  return configuration_;
}

void UnifiedAsrManager::setMlConfiguration(ml::ModelConfiguration configuration) {
  std::lock_guard lock(stateMutex_);
  configuration_ = std::move(configuration);
}

std::string UnifiedAsrManager::encoderFile() const {
  return std::string(ModelNames::ParakeetUnified::offlineEncoderFile(encoderPrecision_));
}

// For example, 240000 samples at 16 kHz, whatever the clip length.
std::int64_t UnifiedAsrManager::encoderInputSamples() const { return 15 * config_.sampleRate; }

std::string UnifiedAsrManager::displayName() const { return "Parakeet Unified 0.6B (offline 15s batch)"; }

// Touches no member state, so a failed load leaves the installed set as it was.
UnifiedModelSet::Loaded UnifiedAsrManager::loadSet(const fs::path& folder,
                                                   const ml::ModelConfiguration& configuration) const {
  logger_.info("Loading Parakeet Unified offline CoreML models from " + folder.string() + "...");
  return UnifiedModelSet::load(folder, encoderFile(), encoderPrecision_, config_, encoderInputSamples(), configuration,
                               logger_);
}

void UnifiedAsrManager::install(UnifiedModelSet::Loaded loaded) {
  // The decoder is guarded by the operation lock, so only the shared fields take the state lock;
  // configuration_ takes the configuration the set was actually loaded with.
  rnntDecoder_ = std::move(loaded.rnntDecoder);
  {
    std::lock_guard lock(stateMutex_);
    configuration_ = loaded.models->configuration;
    models_ = std::move(loaded.models);
  }
  logger_.info("Parakeet Unified offline models loaded (15 s window, 2 s overlap).");
}

void UnifiedAsrManager::loadModels(const fs::path& folder) {
  std::lock_guard operation(operationMutex_);
  // Uses whatever configuration is stored now.
  install(loadSet(folder, mlConfiguration()));
}

void UnifiedAsrManager::loadModels(const std::optional<fs::path>& baseFolder,
                                   const std::optional<ml::ModelConfiguration>& configuration,
                                   const DownloadProgressHandler& progressHandler,
                                   const platform::CancellationToken& cancellation) {
  std::lock_guard operation(operationMutex_);
  // An explicit configuration wins over the stored one, and the models live in
  // UnifiedModelSet::folderName() under the base.
  const ml::ModelConfiguration chosen = configuration.value_or(mlConfiguration());
  const fs::path base = baseFolder.value_or(UnifiedModelSet::defaultModelsDirectory());
  const fs::path folder = base / UnifiedModelSet::folderName();
  const std::string variant = encoderPrecision_ == UnifiedEncoderPrecision::fp16 ? "offline-fp16" : "offline";
  const std::function<UnifiedModelSet::Loaded()> load = [&] { return loadSet(folder, chosen); };
  // install runs only if loadWithRecovery returns, so a throw keeps the previous set.
  install(ModelHub::loadWithRecovery<UnifiedModelSet::Loaded>(Repo::parakeetUnified, base,
                                                              UnifiedModelSet::requiredFiles(encoderFile()), variant,
                                                              DownloadConfig::defaultConfig(), progressHandler, load,
                                                              cancellation));
}

// Uses the default folder and configuration, with no progress handler and no cancellation.
void UnifiedAsrManager::loadModels() { loadModels(std::nullopt, std::nullopt, {}); }

void UnifiedAsrManager::configureVocabularyBoosting(const CustomVocabularyContext& vocabulary,
                                                    const CtcModels& ctcModels,
                                                    const std::optional<VocabularyRescorer::Config>& config,
                                                    const platform::Folders& folders) {
  configureVocabularyBooster(UnifiedVocabularyBooster::make(vocabulary, ctcModels, config, folders));
}

void UnifiedAsrManager::configureVocabularyBooster(std::shared_ptr<const UnifiedVocabularyBooster> booster) {
  // There is no segment state to reset here, so the state lock alone guards the swap; a
  // transcription already running keeps the booster it snapshotted.
  if (!booster) throw std::invalid_argument("A vocabulary booster is required");
  const std::size_t terms = booster->termCount();
  {
    std::lock_guard lock(stateMutex_);
    vocabularyBoosting_ = std::move(booster);
  }
  logger_.info("Vocabulary boosting configured with " + std::to_string(terms) + " terms");
}

// Hands back a shared reference, so the set stays alive for the caller even if cleanup later
// clears models_.
std::shared_ptr<const UnifiedModelSet> UnifiedAsrManager::requireModels() const {
  std::lock_guard lock(stateMutex_);
  if (!models_) throw ASRError::notInitialized();
  return models_;
}

ChunkTranscript UnifiedAsrManager::transcribeWindow(const UnifiedModelSet& models, std::span<const float> samples,
                                                    std::int64_t chunkStart, std::int64_t chunkEnd) {
  if (!models.encoder || !rnntDecoder_) throw ASRError::notInitialized();
  // The encoder always takes a full 15 s input: a shorter chunk is zero-padded, and validCount
  // tells the mel extractor how much of it is real.
  std::vector<float> window(static_cast<std::size_t>(encoderInputSamples()), 0.0f);
  const std::int64_t validCount = std::min(chunkEnd - chunkStart, static_cast<std::int64_t>(window.size()));
  // Reads samples[chunkStart, chunkStart + validCount), so the caller must pass a chunkEnd no
  // larger than samples.size().
  std::copy_n(samples.begin() + chunkStart, validCount, window.begin());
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
  // Each window decodes from a fresh decoder state, so no window carries context into the next.
  rnntDecoder_->reset();
  const std::int64_t frames = encoded->shape()[2];
  const double reported = encodedLength->value(0);
  // The reported length is clamped to [0, frames]: 500 reported with 375 frames decodes 375, and a
  // negative length decodes none.
  const std::int64_t count =
      reported >= 0 ? static_cast<std::int64_t>(std::min(reported, static_cast<double>(frames))) : 0;
  ChunkTranscript tokens;
  // The frame offset chunkStart / frameSamples puts emissions on the clip's global frame axis,
  // e.g. 207360 / 1280 = 162.
  for (const auto& emission : rnntDecoder_->decode(*encoded, 0, count, chunkStart / config_.frameSamples))
    tokens.push_back({emission.token, emission.frame, emission.prob, 0});
  return tokens;
}

UnifiedAsrManager::Decoded UnifiedAsrManager::decodedTokens(std::span<const float> samples) {
  const auto models = requireModels();
  if (!models->tokenizer) throw ASRError::notInitialized();
  const auto total = static_cast<std::int64_t>(samples.size());
  // The merge reads no audio, so the chunker gets none: the clip is held once.
  const ChunkProcessor processor(std::make_shared<const ArrayAudioSampleSource>(std::vector<float>{}), total,
                                 AppLogger("ChunkProcessor"), 2.0, 1280, 0);
  // The ChunkProcessor lookup tables are built once per clip from the tokenizer's pieces.
  const TokenVocabulary vocabulary = chunkVocabulary(models->tokenizer->idToToken());
  const auto spliceSafe = ChunkProcessor::spliceSafeTokenIds(vocabulary);
  const auto caseVariants = ChunkProcessor::caseVariantCanonicalIds(vocabulary);
  const std::int64_t window = layout_.windowSamples();
  ChunkTranscript merged;
  bool first = true;
  for (const std::int64_t start : layout_.chunkStarts(total)) {
    ChunkTranscript tokens = transcribeWindow(*models, samples, start, std::min(total, start + window));
    // The first window seeds the result, and each later one is merged into everything merged so
    // far.
    merged = first ? std::move(tokens) : processor.mergeChunks(merged, tokens, spliceSafe, caseVariants);
    first = false;
  }
  // The sort is stable, so tokens sharing a frame keep their merged order before duplicate words
  // at seams are collapsed.
  std::stable_sort(merged.begin(), merged.end(),
                   [](const ChunkToken& a, const ChunkToken& b) { return a.timestamp < b.timestamp; });
  // The models are returned with the tokens so the tokenizer stays alive while the text is
  // spelled.
  return {processor.collapseSeamWordDuplicates(merged, vocabulary), models};
}

std::vector<TokenTiming> UnifiedAsrManager::tokenTimings(const ChunkTranscript& tokens, double secondsPerFrame,
                                                         const std::unordered_map<std::int64_t, std::string>& vocabulary,
                                                         std::optional<double> clipDuration) {
  std::vector<TokenTiming> timings;
  for (const auto& token : tokens) {
    const auto piece = vocabulary.find(token.token);
    if (piece == vocabulary.end()) continue;
    // Each token spans one frame. At 1280 samples per frame and 16 kHz that is 0.08 s, so
    // timestamp 25 gives 2.00–2.08 s.
    const double start = secondsPerFrame * static_cast<double>(token.timestamp);
    UnifiedTokenText::appendTiming(timings, {UnifiedTokenText::spacedPiece(piece->second), token.token, start,
                                             start + secondsPerFrame, token.confidence});
  }
  // For example, a last token at 12.00–12.08 in a 12.05 s clip ends at 12.05, while one starting
  // at 12.06 keeps end = start.
  if (clipDuration && !timings.empty() && *clipDuration < timings.back().endTime)
    timings.back().endTime = std::max(*clipDuration, timings.back().startTime);
  return timings;
}

UnifiedAsrManager::TranscriptionWithTimings UnifiedAsrManager::transcribeLocked(std::span<const float> samples,
                                                                                bool withTimings) {
  const Decoded decoded = decodedTokens(samples);
  const Tokenizer& tokenizer = *decoded.models->tokenizer;
  TranscriptionWithTimings result{textOf(decoded.tokens, tokenizer), {}};
  std::shared_ptr<const UnifiedVocabularyBooster> booster;
  {
    std::lock_guard lock(stateMutex_);
    booster = vocabularyBoosting_;
  }
  // Timings are computed only when a booster needs them or the caller asked for them.
  if (!booster && !withTimings) return result;
  const double secondsPerFrame = static_cast<double>(config_.frameSamples) / static_cast<double>(config_.sampleRate);
  result.tokenTimings = tokenTimings(decoded.tokens, secondsPerFrame, tokenizer.idToToken(),
                                     static_cast<double>(samples.size()) / static_cast<double>(config_.sampleRate));
  // The booster gets the whole clip and the decoded timings; a nullopt result keeps the decoded
  // text.
  if (booster)
    if (auto rescored = booster->rescore(result.text, result.tokenTimings, samples)) result.text = std::move(*rescored);
  return result;
}

std::string UnifiedAsrManager::transcribe(std::span<const float> samples) {
  std::lock_guard operation(operationMutex_);
  return transcribeLocked(samples, false).text;
}

std::string UnifiedAsrManager::transcribe(const AudioPCMBuffer& buffer) {
  // Resampling happens before the operation lock is taken.
  const std::vector<float> samples = audioConverter_.resampleBuffer(buffer);
  return transcribe(std::span<const float>(samples));
}

UnifiedAsrManager::TranscriptionWithTimings UnifiedAsrManager::transcribeWithTimings(std::span<const float> samples) {
  std::lock_guard operation(operationMutex_);
  return transcribeLocked(samples, true);
}

void UnifiedAsrManager::appendAudio(const AudioPCMBuffer& buffer) {
  const std::vector<float> samples = audioConverter_.resampleBuffer(buffer);
  appendSamples(samples);
}

void UnifiedAsrManager::appendSamples(std::span<const float> samples) {
  // Takes only the state lock, so audio can be appended while finish() is transcribing.
  std::lock_guard lock(stateMutex_);
  bufferedSamples_.insert(bufferedSamples_.end(), samples.begin(), samples.end());
}

void UnifiedAsrManager::processBufferedAudio() {}

std::string UnifiedAsrManager::finish() {
  std::lock_guard operation(operationMutex_);
  std::vector<float> samples;
  {
    std::lock_guard lock(stateMutex_);
    // A copy is transcribed so that the state lock is not held through decoding and appendSamples
    // can run meanwhile.
    samples = bufferedSamples_;
  }
  const std::string text = transcribeLocked(samples, false).text;
  PartialTranscriptCallback callback;
  {
    // While the operation lock is held, only appendSamples can touch the buffer, and it only
    // appends, so the first samples.size() entries are exactly the ones transcribed.
    std::lock_guard lock(stateMutex_);
    // Audio appended while transcribing stays for the next finish().
    bufferedSamples_.erase(bufferedSamples_.begin(),
                           bufferedSamples_.begin() + static_cast<std::ptrdiff_t>(samples.size()));
    lastTranscript_ = text;
    callback = partialCallback_;
  }
  // Called outside the state lock so the callback can use the manager's getters.
  if (callback) callback(text);
  return text;
}

void UnifiedAsrManager::reset() {
  std::lock_guard operation(operationMutex_);
  resetLocked();
}

// Clears buffered audio and the last text; models, configuration, callback and booster are kept.
void UnifiedAsrManager::resetLocked() {
  {
    std::lock_guard lock(stateMutex_);
    bufferedSamples_.clear();
    lastTranscript_.clear();
  }
  // The decoder is guarded by the operation lock the caller holds, not by the state lock.
  if (rnntDecoder_) rnntDecoder_->reset();
}

void UnifiedAsrManager::cleanup() noexcept {
  std::lock_guard operation(operationMutex_);
  try {
    resetLocked();
  } catch (const std::exception&) {
    // Releasing the models below is what matters; a fresh load resets the decoder anyway.
  }
  // After this, requireModels throws notInitialized until a new load installs a set.
  rnntDecoder_.reset();
  {
    std::lock_guard lock(stateMutex_);
    models_.reset();
  }
  logger_.info("UnifiedAsrManager resources cleaned up");
}

void UnifiedAsrManager::setPartialTranscriptCallback(PartialTranscriptCallback callback) {
  std::lock_guard lock(stateMutex_);
  partialCallback_ = std::move(callback);
}

std::string UnifiedAsrManager::getPartialTranscript() const {
  std::lock_guard lock(stateMutex_);
  return lastTranscript_;
}

std::size_t UnifiedAsrManager::bufferedSampleCount() const {
  std::lock_guard lock(stateMutex_);
  return bufferedSamples_.size();
}

}  // namespace tessaro

/*
 * Runs one English Nemotron streaming recognizer. It loads a model folder, downloading it through
 * ModelHub when asked, probes the encoder for non-zero output, then feeds appended audio to
 * processChunk in whole chunks and gathers transcript text and token timings. operationMutex_
 * serialises whole operations, while stateMutex_ guards the fields the getters read and is
 * released before each processChunk call, so getters stay answerable during a chunk. process and
 * finish throw notInitialized until a load has installed models.
 */
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/StreamingNemotronAsrManager.h"

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "TessaroAudio/ModelNames/AsrModelNames.h"
#include "TessaroAudio/Shared/DefaultModelConfiguration.h"
#include "TessaroAudio/Shared/Download/ModelHub.h"
#include "platform/folders/Folders.h"

#include <stdexcept>

namespace tessaro {

namespace fs = std::filesystem;
namespace ml = platform::ml;
namespace names = ModelNames::NemotronStreaming;

namespace {

// Thrown when the load-time probe sees only zeros from the encoder.
const std::string kZeroOutputMessage =
    "Nemotron int8 encoder returned all-zero output on a load-time probe — the ANE program did not instantiate "
    "(see CoreML ANEProgramProcessRequestDirect status=0x12). This is the iPadOS cold-start failure; re-download "
    "or update the encoder model.";

}  // namespace

StreamingNemotronAsrManager::StreamingNemotronAsrManager(std::optional<ml::ModelConfiguration> configuration,
                                                         std::optional<NemotronChunkSize> requestedChunkSize)
    : requestedChunkSize_(requestedChunkSize),
      configuration_(configuration ? std::move(*configuration) : defaultConfiguration()) {}

StreamingNemotronAsrManager::~StreamingNemotronAsrManager() = default;

ml::ModelConfiguration StreamingNemotronAsrManager::defaultConfiguration() {
  return MLModelConfigurationUtils::defaultConfiguration(ml::ComputeUnits::cpuAndNeuralEngine);
}

fs::path StreamingNemotronAsrManager::defaultModelsDirectory() {
  const fs::path support = platform::XdgFolders::shared().applicationSupport();
  if (support.empty()) throw std::runtime_error("Cannot locate the application support folder for the Nemotron models");
  return support / "TessaroAudio" / "Models";
}

NemotronStreamingConfig StreamingNemotronAsrManager::config() const {
  std::lock_guard lock(stateMutex_);
  return config_;
}

ml::ModelConfiguration StreamingNemotronAsrManager::mlConfiguration() const {
  std::lock_guard lock(stateMutex_);
  return configuration_;
}

void StreamingNemotronAsrManager::setPartialCallback(TranscriptCallback callback) {
  std::lock_guard lock(stateMutex_);
  partialCallback_ = std::move(callback);
}

void StreamingNemotronAsrManager::setPartialTranscriptCallback(PartialTranscriptCallback callback) {
  setPartialCallback(std::move(callback));
}

std::string StreamingNemotronAsrManager::displayName() const {
  std::lock_guard lock(stateMutex_);
  // For example, a chunkMs of 560 gives "Nemotron 0.6B (560ms)".
  return "Nemotron 0.6B (" + std::to_string(config_.chunkMs) + "ms)";
}

std::string StreamingNemotronAsrManager::getPartialTranscript() const {
  std::lock_guard lock(stateMutex_);
  return transcriptLocked();
}

std::string StreamingNemotronAsrManager::transcriptLocked() const {
  // Stays empty until models with a tokenizer are installed, even if token ids were kept across a
  // reset.
  return models_ && models_->tokenizer ? Tokenizer::finishText(spacedTranscript_) : std::string();
}

std::vector<TokenTiming> StreamingNemotronAsrManager::getTokenTimings() const {
  std::lock_guard lock(stateMutex_);
  return accumulatedTokenTimings_;
}

std::size_t StreamingNemotronAsrManager::bufferedSampleCount() const {
  std::lock_guard lock(stateMutex_);
  return audioBuffer_.size();
}

std::int64_t StreamingNemotronAsrManager::processedChunks() const {
  std::lock_guard lock(stateMutex_);
  return processedChunks_;
}

std::int64_t StreamingNemotronAsrManager::absoluteFrameBase() const {
  std::lock_guard lock(stateMutex_);
  return absoluteFrameBase_;
}

bool StreamingNemotronAsrManager::usesFusedModel() const {
  std::lock_guard lock(stateMutex_);
  return models_ && models_->decoderJoint;
}

// The returned shared pointer keeps the set alive for the caller, even if cleanup resets models_
// in the meantime.
std::shared_ptr<const StreamingNemotronAsrManager::ModelSet> StreamingNemotronAsrManager::requireModels() const {
  std::lock_guard lock(stateMutex_);
  if (!models_) throw ASRError::notInitialized();
  return models_;
}

// Builds the whole set apart from the installed one, so a throw anywhere here leaves the current
// models and stream untouched.
StreamingNemotronAsrManager::LoadedSet StreamingNemotronAsrManager::loadSet(
    const fs::path& folder, const ml::ModelConfiguration& configuration) const {
  logger_.info("Loading Nemotron CoreML models from " + folder.string() + "...");
  auto models = std::make_shared<ModelSet>();
  models->configuration = configuration;
  // A folder without metadata keeps the current configuration, which is then validated like a
  // loaded one.
  models->config = config();
  if (fs::exists(folder / names::metadata)) {
    models->config = NemotronStreamingConfig::fromFile(folder / names::metadata);
    logger_.info("Loaded config: " + std::to_string(models->config.chunkMs) + "ms chunk, " +
                 std::to_string(models->config.chunkMelFrames) + " mel frames");
  }
  // Validation runs before the mel extractor and the stream's arrays are sized from these values.
  models->config.validate();
  models->melExtractor = NemotronMelExtractor::make(models->config.melFeatures);
  models->encoder = ml::Model::load(folder / names::encoderInt8File, configuration);
  models->decoder = ml::Model::load(folder / names::decoderFile, configuration);
  models->joint = ml::Model::load(folder / names::jointFile, configuration);
  // The fused model is optional. Its presence is what usesFusedModel reports.
  if (fs::exists(folder / names::decoderJointFile)) {
    models->decoderJoint = ml::Model::load(folder / names::decoderJointFile, configuration);
    logger_.info("Loaded fused decoder_joint (B1) — merged inner-loop path enabled");
  }
  models->tokenizer = std::make_shared<const Tokenizer>(folder / names::tokenizer);

  StreamState stream = freshStream(models->config);
  if (!encoderProducesNonZeroOutput(*models, stream)) throw ASRError::encoderInstantiationFailed(kZeroOutputMessage);
  return {std::move(models), std::move(stream)};
}

bool StreamingNemotronAsrManager::encoderProducesNonZeroOutput(const ModelSet& models, const StreamState& stream) {
  const NemotronStreamingConfig& config = models.config;
  ml::MultiArray mel({1, config.melFeatures, config.totalMelFrames}, ml::DataType::float32);
  float* values = mel.data<float>();
  // A fixed non-zero pattern 0.1, 0.11, …, 0.26, repeating every 17 values, so an encoder that
  // runs must give some non-zero output.
  for (std::int64_t i = 0; i < mel.count(); ++i) values[i] = static_cast<float>(i % 17) * 0.01f + 0.1f;
  ml::DictionaryFeatureProvider inputs;
  inputs.set("mel", mel);
  inputs.set("mel_length",
             ml::MultiArray::fromValues({1}, ml::DataType::int32, {static_cast<double>(config.totalMelFrames)}));
  inputs.set("cache_channel", stream.cacheChannel);
  inputs.set("cache_time", stream.cacheTime);
  inputs.set("cache_len", stream.cacheLen);
  const auto output = models.encoder->prediction(inputs);
  const auto encoded = output.multiArray("encoded");
  if (!encoded) throw ASRError::processingFailed("Encoder probe produced no `encoded` output");
  // A single non-zero value passes. Only an all-zero output fails the probe.
  for (float value : encoded->floatValues())
    if (value != 0.0f) return true;
  return false;
}

void StreamingNemotronAsrManager::install(LoadedSet loaded) {
  std::int64_t chunkMs = 0;
  {
    std::lock_guard lock(stateMutex_);
    configuration_ = loaded.models->configuration;
    config_ = loaded.models->config;
    chunkMs = config_.chunkMs;
    models_ = std::move(loaded.models);
    stream_ = std::move(loaded.stream);
    spacedTranscript_.clear();
    // Token ids kept from before the reload are spelled again with the new tokenizer, so the
    // partial transcript carries over.
    for (std::int64_t id : accumulatedTokenIds_) models_->tokenizer->appendSpacedPiece(spacedTranscript_, id);
  }
  logger_.info("Nemotron models loaded successfully (" + std::to_string(chunkMs) + "ms chunk).");
}

void StreamingNemotronAsrManager::loadModels(const fs::path& folder) {
  std::lock_guard operation(operationMutex_);
  install(loadSet(folder, mlConfiguration()));
}

void StreamingNemotronAsrManager::loadModels(const std::optional<fs::path>& baseFolder,
                                             const std::optional<ml::ModelConfiguration>& configuration,
                                             const DownloadProgressHandler& progressHandler,
                                             const platform::CancellationToken& cancellation) {
  std::lock_guard operation(operationMutex_);
  // Reads the current configuration under stateMutex_ only briefly, while operationMutex_ stays
  // held for the whole load.
  const ml::ModelConfiguration chosen = configuration.value_or(mlConfiguration());
  const fs::path base = baseFolder.value_or(defaultModelsDirectory());
  const Repo repository =
      requestedChunkSize_ ? NemotronChunkSizes::repo(*requestedChunkSize_) : Repo::nemotronStreaming2240;
  const fs::path folder = base / std::string(folderName(repository));
  // decoder_joint is left out of the required files, matching its optional load in loadSet.
  const ModelFileSet required{std::string(names::encoderInt8File), std::string(names::decoderFile),
                              std::string(names::jointFile), std::string(names::tokenizer)};
  // Captures by reference, which holds because loadWithRecovery calls it before this function
  // returns.
  const std::function<LoadedSet()> load = [&] { return loadSet(folder, chosen); };
  install(ModelHub::loadWithRecovery<LoadedSet>(repository, base, required, std::nullopt,
                                                DownloadConfig::defaultConfig(), progressHandler, load, cancellation));
}

void StreamingNemotronAsrManager::loadModels() { loadModels(std::nullopt, std::nullopt, {}); }

void StreamingNemotronAsrManager::appendAudio(const AudioPCMBuffer& buffer) {
  // Resampling runs before stateMutex_ is taken, so readers wait only for the append.
  std::vector<float> samples = audioConverter_.resampleBuffer(buffer);
  std::lock_guard lock(stateMutex_);
  audioBuffer_.append(samples);
}

std::string StreamingNemotronAsrManager::process(const AudioPCMBuffer& buffer) {
  std::lock_guard operation(operationMutex_);
  requireModels();
  appendAudio(buffer);
  processWholeChunks();
  // Text is not returned here. Callers read it through getPartialTranscript or the partial
  // callback.
  return {};
}

void StreamingNemotronAsrManager::processBufferedAudio() {
  std::lock_guard operation(operationMutex_);
  requireModels();
  processWholeChunks();
}

void StreamingNemotronAsrManager::processWholeChunks() {
  for (;;) {
    std::vector<float> samples;
    {
      std::lock_guard lock(stateMutex_);
      if (!models_) throw ASRError::notInitialized();
      const auto chunk = static_cast<std::size_t>(models_->config.chunkSamples());
      // A remainder shorter than a chunk stays buffered for the next call or for finish.
      if (audioBuffer_.size() < chunk) return;
      samples = audioBuffer_.front(chunk);
    }
    // A whole chunk here, so the consumed count equals its length.
    processChunk(samples, samples.size());
  }
}

std::string StreamingNemotronAsrManager::finish() { return finishWithTokenTimings().text; }

StreamingNemotronAsrManager::FinishResult StreamingNemotronAsrManager::finishWithTokenTimings() {
  std::lock_guard operation(operationMutex_);
  const auto models = requireModels();
  processWholeChunks();
  std::vector<float> rest;
  {
    std::lock_guard lock(stateMutex_);
    rest = audioBuffer_.front(audioBuffer_.size());
  }
  if (!rest.empty()) {
    const std::size_t consumed = rest.size();
    // Zero-pads the remainder to a full chunk. For example, with 1000 samples left and a
    // 4000-sample chunk, 3000 zeros are added while consumed stays 1000.
    rest.resize(static_cast<std::size_t>(models->config.chunkSamples()), 0.0f);
    processChunk(rest, consumed);
  }
  std::lock_guard lock(stateMutex_);
  FinishResult result{transcriptLocked(), accumulatedTokenTimings_};
  // The timings are saved before clearing, so the next utterance starts with empty text. stream_,
  // processedChunks_ and absoluteFrameBase_ are not touched here; reset clears them.
  lastFinishTokenTimings_ = accumulatedTokenTimings_;
  accumulatedTokenIds_.clear();
  spacedTranscript_.clear();
  accumulatedTokenTimings_.clear();
  return result;
}

void StreamingNemotronAsrManager::reset() noexcept {
  std::lock_guard operation(operationMutex_);
  resetLocked();
}

void StreamingNemotronAsrManager::resetLocked() {
  std::shared_ptr<const ModelSet> models;
  {
    std::lock_guard lock(stateMutex_);
    audioBuffer_.clear();
    accumulatedTokenIds_.clear();
    spacedTranscript_.clear();
    processedChunks_ = 0;
    accumulatedTokenTimings_.clear();
    absoluteFrameBase_ = 0;
    lastFinishTokenTimings_.clear();
    models = models_;
  }
  // With no models installed, there is no configuration to build a fresh stream from.
  if (!models) return;
  try {
    StreamState fresh = freshStream(models->config);
    std::lock_guard lock(stateMutex_);
    stream_ = std::move(fresh);
  } catch (const std::exception& error) {
    logger_.error(std::string("Failed to reset states: ") + error.what());
  }
}

void StreamingNemotronAsrManager::cleanup() noexcept {
  std::lock_guard operation(operationMutex_);
  resetLocked();
  {
    std::lock_guard lock(stateMutex_);
    // After this, process and finish throw notInitialized until models are loaded again.
    models_.reset();
    stream_.reset();
  }
  logger_.info("StreamingNemotronAsrManager resources cleaned up");
}

}  // namespace tessaro

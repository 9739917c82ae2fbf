// Loading a multilingual model folder: the configuration, the encoder, the
// decoder models by precedence, the batched joint's K, the tokenizer, then
// this recognizer's fresh stream, prediction options, buffers and a warm-up.
// Everything is built aside and put in place at once.

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronMultilingualModelBundles.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/StreamingNemotronMultilingualAsrManager.h"

#include <algorithm>
#include <cctype>

namespace tessaro {

namespace fs = std::filesystem;
namespace ml = platform::ml;
namespace bundles = NemotronMultilingualModelBundles;

namespace {

// The same variable speculativeDecodingAllowed reads; the value is only reported here.
constexpr const char* kSmartSpeculativeVariable = "TESSAROAUDIO_ENABLE_SMART_SPECULATIVE";

// A failed allocation gives nullopt rather than throwing. The decode code then builds fresh arrays
// at each step instead of reusing this one.
std::optional<ml::MultiArray> allocated(std::vector<std::int64_t> shape, ml::DataType type) {
  try {
    return ml::MultiArray(std::move(shape), type);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

// A missing bundle gives nullptr rather than an error. The compute-unit override applies only when
// a variable name is given, and an empty loadedLine logs nothing.
std::shared_ptr<const ml::Model> StreamingNemotronMultilingualAsrManager::loadOptional(
    const fs::path& folder, const std::string& stem, const std::optional<std::string>& computeUnitVariable,
    const ml::ModelConfiguration& base, const std::string& loadedLine) const {
  const auto bundle = bundles::locateOptionalModelBundle(folder, stem + ".mlmodelc", stem + ".mlpackage", logger_);
  if (!bundle) return nullptr;
  const ml::ModelConfiguration configuration =
      computeUnitVariable ? bundles::computeUnitOverride(*computeUnitVariable, base, logger_, environment_) : base;
  auto model = ml::Model::load(*bundle, configuration);
  if (!loadedLine.empty()) logger_.info(loadedLine);
  return model;
}

std::shared_ptr<const NemotronMultilingualModelSet> StreamingNemotronMultilingualAsrManager::loadSet(
    const fs::path& folder, const ml::ModelConfiguration& base) const {
  // metadata.json is the only required file checked up front; a missing encoder bundle or
  // tokenizer fails later in loading.
  const fs::path metadata = folder / "metadata.json";
  if (!fs::exists(metadata))
    throw ASRError::processingFailed("metadata.json not found at " + metadata.string() +
                                     ". The multilingual variant requires it for prompt_dictionary and "
                                     "lang_tag_token_ids.");
  auto models = std::make_shared<NemotronMultilingualModelSet>();
  models->directory = folder;
  models->mlConfiguration = base;
  models->config = NemotronMultilingualStreamingConfig::fromFile(metadata);
  models->config.validate();
  const NemotronMultilingualStreamingConfig& config = models->config;
  logger_.info("Loaded multilingual config: " + std::to_string(config.chunkMs) + "ms chunks, vocab=" +
               std::to_string(config.vocabSize) + ", " + std::to_string(config.numPrompts) +
               " prompts, default=" + std::to_string(config.defaultPromptId));

  const fs::path encoderBundle = bundles::locateModelBundle(folder, "encoder.mlmodelc", "encoder.mlpackage", logger_);
  models->encoder = ml::Model::load(
      encoderBundle, bundles::computeUnitOverride("TESSAROAUDIO_ENCODER_CU", base, logger_, environment_));
  // An encoder counts as stateful when its description declares any state. runChunk then keeps its
  // caches in that state and skips the look-ahead stage.
  models->encoderIsStateful = !models->encoder->modelDescription().states.empty();
  if (models->encoderIsStateful) logger_.info("Loaded stateful encoder (MLState cache) — using ANE-resident cache path");

  // The bare decoder and joint are always tried, because the speculative stage needs the decoder
  // and the bare pair is the last decode path.
  models->decoder = loadOptional(folder, "decoder", "TESSAROAUDIO_DECODER_CU", base, {});
  models->joint = loadOptional(folder, "joint", "TESSAROAUDIO_JOINT_CU", base, {});
  // At most one fused model is loaded: argmax first, then noencproj, then the merged
  // decoder_joint, each tried only when the earlier ones are absent.
  models->decoderJointArgmax = loadOptional(folder, "decoder_joint_argmax", "TESSAROAUDIO_DECODERJOINT_CU", base,
                                            "Loaded decoder_joint_argmax — using triple-fusion inner-loop path");
  if (!models->decoderJointArgmax)
    models->decoderJointNoEncProj = loadOptional(folder, "decoder_joint_noencproj", std::nullopt, base,
                                                 "Loaded decoder_joint_noencproj — using B3+B1 inner-loop path");
  if (!models->decoderJointArgmax && !models->decoderJointNoEncProj)
    models->decoderJoint = loadOptional(folder, "decoder_joint", std::nullopt, base,
                                        "Loaded decoder_joint — using merged inner-loop path");
  models->jointNoEncProjBatched =
      loadOptional(folder, "joint_noencproj_batched", "TESSAROAUDIO_JOINT_BATCHED_CU", base,
                   "Loaded joint_noencproj_batched — smart speculative-blank path available");

  // K stays at its default when the batched joint is missing or its input shape does not yield a
  // frame count.
  if (models->jointNoEncProjBatched)
    if (const auto k = bundles::batchedFrameCount(*models->jointNoEncProjBatched)) {
      models->jointNoEncProjBatchedK = *k;
      logger_.info("Smart-spec K = " + std::to_string(*k) + " (from joint_noencproj_batched encoder_proj input shape)");
    }
  reportSpeculativeDecoding(*models);

  models->tokenizer = std::make_shared<const NemotronMultilingualTokenizer>(folder / "tokenizer.json",
                                                                           config.langTagTokenIds);
  return models;
}

// Only logs. A value of 0, false or no, in any case, reports the stage as disabled. Missing assets
// are logged as a warning when the variable is set to anything else, and as info otherwise.
void StreamingNemotronMultilingualAsrManager::reportSpeculativeDecoding(
    const NemotronMultilingualModelSet& models) const {
  const auto value = environment_.get(kSmartSpeculativeVariable);
  std::string lowered = value.value_or("");
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return std::tolower(c); });
  if (value && (lowered == "0" || lowered == "false" || lowered == "no")) {
    logger_.info(std::string("Smart-spec: explicitly disabled via ") + kSmartSpeculativeVariable + "=" + *value);
  } else if (!models.jointNoEncProjBatched) {
    const std::string line = "Smart-spec: assets missing (joint_noencproj_batched.mlpackage); falling back to legacy inner loop";
    if (value) {
      logger_.warning(line);
    } else {
      logger_.info(line);
    }
  } else {
    logger_.info("Smart-spec: enabled (default-on; assets present; K=" + std::to_string(models.jointNoEncProjBatchedK) +
                 ")");
  }
}

// Builds the per-recognizer scratch state. The second mel extractor serves the look-ahead thread,
// so the two threads never share one.
std::shared_ptr<StreamingNemotronMultilingualAsrManager::Workspace> StreamingNemotronMultilingualAsrManager::makeWorkspace(
    const NemotronMultilingualModelSet& models) {
  auto workspace = std::make_shared<Workspace>();
  workspace->melExtractor = NemotronMelExtractor::make(models.config.melFeatures);
  workspace->prefetchMelExtractor = NemotronMelExtractor::make(models.config.melFeatures);
  workspace->encoderPredictionOptions = bundles::makePredictionOptions(models.encoder);
  workspace->decoderPredictionOptions = bundles::makePredictionOptions(models.decoder);
  workspace->jointPredictionOptions = bundles::makePredictionOptions(models.joint);
  workspace->decoderJointPredictionOptions = bundles::makePredictionOptions(models.decoderJoint);
  workspace->decoderJointArgmaxPredictionOptions = bundles::makePredictionOptions(models.decoderJointArgmax);
  workspace->decoderJointNoEncProjPredictionOptions = bundles::makePredictionOptions(models.decoderJointNoEncProj);
  workspace->jointNoEncProjBatchedPredictionOptions = bundles::makePredictionOptions(models.jointNoEncProjBatched);
  workspace->encoderStepBuf = allocated({1, models.config.encoderDim, 1}, ml::DataType::float32);
  workspace->encoderProjStepBuf = allocated({1, 1, projectedWidth}, ml::DataType::float32);
  workspace->tokenInputBuf = allocated({1, 1}, ml::DataType::int32);
  workspace->tokenLenBuf = allocated({1}, ml::DataType::int32);
  // The token length is always 1, so it is set once here and reused at every step.
  if (workspace->tokenLenBuf) workspace->tokenLenBuf->setValue(0, 1);
  return workspace;
}

// Everything is loaded, bias-built and warmed up before the state lock is taken. A throw anywhere
// before the swap leaves the previous models, stream and bias in place.
void StreamingNemotronMultilingualAsrManager::loadModels(const fs::path& folder) {
  std::lock_guard operation(operationMutex_);
  logger_.info("Loading Nemotron multilingual CoreML models from " + folder.string() + "...");
  BiasBuild built = buildVocabularyBias(loadSet(folder, mlConfiguration()), vocabularyTerms());
  const auto models = built.models;
  LoadedSet loaded{models, makeWorkspace(*models), freshStream(*models)};
  const auto promptId = static_cast<std::int32_t>(loaded.models->config.defaultPromptId);
  warmupModels(loaded, promptId);
  const std::int64_t chunkMs = loaded.models->config.chunkMs;
  {
    std::lock_guard lock(stateMutex_);
    config_ = loaded.models->config;
    models_ = std::move(loaded.models);
    workspace_ = std::move(loaded.workspace);
    stream_ = std::move(loaded.stream);
    vocabularyBias_ = std::move(built.bias);
    // Rescue tracking starts over with the new models.
    rescue_ = {};
    currentPromptId_ = promptId;
  }
  logger_.info("Nemotron multilingual models loaded successfully (" + std::to_string(chunkMs) + "ms chunks).");
}

}  // namespace tessaro

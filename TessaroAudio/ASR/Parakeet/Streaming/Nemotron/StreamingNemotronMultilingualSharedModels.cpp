// Shared multilingual model sets: a folder loaded once into an immutable
// set, and recognizers adopting it with their own stream state, front ends,
// prediction options and buffers.

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronMultilingualModelBundles.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/StreamingNemotronMultilingualAsrManager.h"

namespace tessaro {

namespace fs = std::filesystem;
namespace ml = platform::ml;

namespace {

// Built once on the first call and returned by reference, so every helper here and preloadShared
// log under the same category.
const AppLogger& sharedLogger() {
  static const AppLogger logger{"NemotronMultilingualStreaming"};
  return logger;
}

// Used only when no compiled bundle sits next to the package, so every load from a bare package
// compiles it first, before loading it with the given configuration.
std::shared_ptr<const ml::Model> compileAndLoad(const fs::path& package, const ml::ModelConfiguration& configuration) {
  return ml::Model::load(ml::Model::compileModel(package), configuration);
}

// The required encoder: its bundle, else its package compiled.
std::shared_ptr<const ml::Model> loadShared(const fs::path& folder, const std::string& compiledName,
                                            const std::string& packageName, const ml::ModelConfiguration& configuration) {
  // A compiled bundle wins over a package of the same model, and the package is then never looked
  // at; when neither exists the whole preload fails.
  if (fs::exists(folder / compiledName)) return ml::Model::load(folder / compiledName, configuration);
  if (fs::exists(folder / packageName)) return compileAndLoad(folder / packageName, configuration);
  throw ASRError::processingFailed("Neither " + compiledName + " nor " + packageName + " found in " + folder.string());
}

// For models that may be absent: it returns nullptr when neither "<stem>.mlmodelc" nor
// "<stem>.mlpackage" exists, so callers test the pointer. The bundle is preferred, and the log
// records which form was used.
std::shared_ptr<const ml::Model> loadSharedOptional(const fs::path& folder, const std::string& stem,
                                                    const ml::ModelConfiguration& configuration) {
  const fs::path bundle = folder / (stem + ".mlmodelc");
  const fs::path package = folder / (stem + ".mlpackage");
  if (fs::exists(bundle)) {
    auto model = ml::Model::load(bundle, configuration);
    sharedLogger().info("Loaded shared " + stem + ".mlmodelc");
    return model;
  }
  if (fs::exists(package)) {
    auto model = compileAndLoad(package, configuration);
    sharedLogger().info("Compiled + loaded shared " + stem + ".mlpackage");
    return model;
  }
  return nullptr;
}

}  // namespace

SharedNemotronMultilingualModels StreamingNemotronMultilingualAsrManager::preloadShared(
    const fs::path& folder, std::optional<ml::ModelConfiguration> configuration,
    const platform::Environment& environment) {
  const AppLogger& logger = sharedLogger();
  // A caller's configuration is moved out of the optional and used for every model, except where
  // the batched joint's override replaces it.
  const ml::ModelConfiguration base = configuration ? std::move(*configuration) : defaultConfiguration();
  logger.info("Preloading shared Nemotron multilingual models from " + folder.string() + "...");
  const fs::path metadata = folder / "metadata.json";
  // The metadata is checked and validated before any model is loaded, so a wrong folder fails
  // before any model is compiled or loaded.
  if (!fs::exists(metadata)) throw ASRError::processingFailed("metadata.json not found at " + metadata.string() + ".");

  auto set = std::make_shared<NemotronMultilingualModelSet>();
  set->mlConfiguration = base;
  set->config = NemotronMultilingualStreamingConfig::fromFile(metadata);
  set->config.validate();
  // This reference points into the set, so it stays valid as long as the set does and sees the
  // validated values.
  const NemotronMultilingualStreamingConfig& config = set->config;
  logger.info("Loaded multilingual config: " + std::to_string(config.chunkMs) + "ms chunks, vocab=" +
              std::to_string(config.vocabSize) + ", " + std::to_string(config.numPrompts) + " prompts");

  set->encoder = loadShared(folder, "encoder.mlmodelc", "encoder.mlpackage", base);
  // The encoder counts as stateful only if its description declares at least one state; the set
  // records the flag, and per-stream state belongs to each consumer.
  set->encoderIsStateful = !set->encoder->modelDescription().states.empty();
  if (set->encoderIsStateful) logger.info("Encoder has MLState \u2014 per-stream state will be allocated on consumer init");

  set->decoder = loadSharedOptional(folder, "decoder", base);
  set->joint = loadSharedOptional(folder, "joint", base);
  // The fused decoders are tried in priority order: argmax first, then the no-encoder-projection
  // joint, then plain decoder_joint. Each later one is loaded only if the earlier ones are absent,
  // so at most one fused model is held.
  set->decoderJointArgmax = loadSharedOptional(folder, "decoder_joint_argmax", base);
  if (!set->decoderJointArgmax) set->decoderJointNoEncProj = loadSharedOptional(folder, "decoder_joint_noencproj", base);
  if (!set->decoderJointArgmax && !set->decoderJointNoEncProj)
    set->decoderJoint = loadSharedOptional(folder, "decoder_joint", base);
  // Only the batched joint goes through computeUnitOverride, so the TESSAROAUDIO_JOINT_BATCHED_CU
  // environment setting can change its compute units without touching the other models.
  set->jointNoEncProjBatched = loadSharedOptional(
      folder, "joint_noencproj_batched",
      NemotronMultilingualModelBundles::computeUnitOverride("TESSAROAUDIO_JOINT_BATCHED_CU", base, logger, environment));

  // A usable set needs either one fused decoder or both bare models; for example, a folder with
  // decoder.mlmodelc but no joint and no fused model is rejected.
  const bool fused = set->decoderJointArgmax || set->decoderJointNoEncProj || set->decoderJoint;
  const bool bare = set->decoder && set->joint;
  if (!fused && !bare)
    throw ASRError::processingFailed("No decode path in " + folder.string() +
                                     ": provide a fused decoder_joint (B1/B3) or both bare decoder.mlmodelc + "
                                     "joint.mlmodelc.");
  // The speculative path calls models.decoder directly for each window, so the batched joint is
  // refused unless the bare decoder and joint are loaded too.
  if (set->jointNoEncProjBatched && !bare)
    throw ASRError::processingFailed(
        "Smart-spec asset joint_noencproj_batched present but bare decoder/joint missing \u2014 K=4 needs both. "
        "Either add them or remove the smart-spec asset.");
  if (!set->jointNoEncProjBatched && !set->decoder && !set->joint)
    logger.info("Lean B1 ship: bare decoder/joint omitted; using fused decode path only.");

  set->tokenizer = std::make_shared<const NemotronMultilingualTokenizer>(folder / "tokenizer.json",
                                                                        config.langTagTokenIds);
  logger.info("Shared models preload complete \u2014 ready for N consumers");
  // The finished set is wrapped once here and then handed, unchanged, to any number of recognizers
  // through loadFromShared.
  return SharedNemotronMultilingualModels(std::move(set));
}

void StreamingNemotronMultilingualAsrManager::loadFromShared(const SharedNemotronMultilingualModels& shared) {
  // operationMutex_ is held for the whole adoption, so a second load cannot interleave with this
  // one.
  std::lock_guard operation(operationMutex_);
  // This recognizer's view of the set: the same models and tokenizer, its own K.
  auto models = std::make_shared<NemotronMultilingualModelSet>(*shared.set_);
  // K is first reset to the value a default-constructed set holds, then replaced only if the
  // batched joint reports a frame count, so nothing in the shared set decides it.
  models->jointNoEncProjBatchedK = NemotronMultilingualModelSet{}.jointNoEncProjBatchedK;
  if (models->jointNoEncProjBatched)
    if (const auto k = NemotronMultilingualModelBundles::batchedFrameCount(*models->jointNoEncProjBatched))
      models->jointNoEncProjBatchedK = *k;
  // The workspace and fresh stream are built before stateMutex_ is taken, so that lock covers only
  // the swap of members.
  LoadedSet loaded{models, makeWorkspace(*models), freshStream(*models)};
  // Read now, because models is moved into models_ below.
  const std::int64_t chunkMs = models->config.chunkMs;
  {
    std::lock_guard lock(stateMutex_);
    mlConfiguration_ = models->mlConfiguration;
    config_ = models->config;
    // Adopting a set resets the prompt to the set's default and clears rescue_, so no prompt or
    // rescue state survives a reload.
    currentPromptId_ = static_cast<std::int32_t>(models->config.defaultPromptId);
    models_ = std::move(loaded.models);
    workspace_ = std::move(loaded.workspace);
    stream_ = std::move(loaded.stream);
    rescue_ = {};
  }
  logger_.info("Nemotron multilingual manager initialized from shared models (" + std::to_string(chunkMs) +
               "ms chunks).");
}

}  // namespace tessaro

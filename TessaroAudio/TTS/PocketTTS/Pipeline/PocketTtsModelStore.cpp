/*
 * Loads and hands out the PocketTTS models, tensor-name keys, constants, voices and voice-cloning
 * encoder for one language, precision and placement. loadIfNeeded must run first. It fetches the
 * pack through the resource downloader, then loads either the key-value pipeline or, for aneState,
 * the multifunction state model plus the Mimi decoder, and finally the constants. The key-value
 * pipeline is the conditioning, FlowLM step, flow decoder and Mimi decoder, each with discovered
 * keys; the state model has prefill and generate functions. loadMutex_ and encoderMutex_ serialise
 * whole loads, while mutex_ guards the fields and is released around file and model I/O. Accessors
 * copy a field out under mutex_ and throw modelNotFound when it is absent.
 */
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsModelStore.h"

#include "TessaroAudio/ModelNames/TtsModelNames.h"
#include "TessaroAudio/Shared/DoubleText.h"
#include "TessaroAudio/TTS/PocketTTS/Assets/PocketTtsConstantsLoader.h"
#include "TessaroAudio/TTS/PocketTTS/Assets/PocketTtsFileBytes.h"
#include "TessaroAudio/TTS/PocketTTS/Assets/PocketTtsResourceDownloader.h"
#include "TessaroAudio/TTS/PocketTTS/PocketTTSError.h"
#include "platform/core/PlatformVersion.h"

#include <chrono>

namespace tessaro {
namespace {

namespace fs = std::filesystem;
namespace ml = platform::ml;
namespace names = ModelNames::PocketTTS;
using Kind = PocketTtsLayerKeys::ModelKind;

// The error_code overload makes a filesystem error count as absent instead of throwing.
bool present(const fs::path& path) {
  std::error_code error;
  return fs::exists(path, error);
}

PocketTTSError notLoaded(const std::string& what) { return PocketTTSError::modelNotFound(what); }

// Used for optional fields; the overload below handles pointer-like fields such as shared model
// pointers.
template <typename T>
const T& require(const std::optional<T>& field, const char* message) {
  if (!field) throw notLoaded(message);
  return *field;
}

template <typename T>
const T& require(const T& pointer, const char* message) {
  if (!pointer) throw notLoaded(message);
  return pointer;
}

}  // namespace

PocketTtsModelStore::PocketTtsModelStore(PocketTtsLanguage language, std::optional<fs::path> directory,
                                         PocketTtsPrecision precision, PocketTtsModelPlacement placement)
    : directory_(std::move(directory)), language_(language), precision_(precision), placement_(placement) {}

// The caller must hold mutex_. The plain ane placement takes the key-value branch, like the
// default placement.
bool PocketTtsModelStore::loadedLocked() const {
  const bool shared = mimiDecoderModel_ && mimiDecoderKeysCache_ && constantsBundle_;
  if (placement_ == PocketTtsModelPlacement::aneState) return shared && stateModelsStore_.has_value();
  return shared && condStepModel_ && condPrefillModel_ && flowlmStepModel_ && flowDecoderModel_ && condLayerKeys_ &&
         condPrefillLayerKeys_ && flowlmLayerKeys_;
}

PocketTtsModelStore::ModelPointer PocketTtsModelStore::loadModel(const fs::path& languageRoot, const std::string& file,
                                                                 ml::ComputeUnits units,
                                                                 const std::optional<std::string>& function) const {
  ml::ModelConfiguration configuration;
  configuration.computeUnits = units;
  configuration.functionName = function;
  return ml::Model::load(languageRoot / file, configuration);
}

void PocketTtsModelStore::loadIfNeeded(const platform::CancellationToken& cancellation) {
  // loadMutex_ is held for the whole load. A concurrent caller waits, then finds everything loaded
  // and returns without loading twice.
  std::lock_guard loading(loadMutex_);
  {
    std::lock_guard lock(mutex_);
    if (loadedLocked()) return;
  }
  const fs::path languageRoot =
      PocketTtsResourceDownloader::ensureModels(language_, directory_, precision_, placement_, {}, cancellation);
  {
    std::lock_guard lock(mutex_);
    languageRootDirectory_ = languageRoot;
  }
  logger_.info("Loading PocketTTS models (language=" + std::string(rawValue(language_)) +
               ", precision=" + (precision_ == PocketTtsPrecision::int8 ? "int8" : "fp16") + ")...");
  if (placement_ == PocketTtsModelPlacement::aneState) {
    // This check runs after the download and before any model is loaded.
    if (!platform::currentPlatformVersion().hasStatefulModels) {
      throw PocketTTSError::processingFailed(
          "PocketTTS `.aneState` placement requires a machine-learning runtime with model state and multifunction "
          "models.");
    }
    loadStatePipeline(languageRoot);
  } else {
    loadKeyValueModels(languageRoot);
  }
  // Constants are loaded in both placements, and only when none are held yet.
  loadConstantsIfMissing(languageRoot);
}

void PocketTtsModelStore::loadKeyValueModels(const fs::path& languageRoot) {
  const auto start = std::chrono::steady_clock::now();
  bool modelsPresent = false;
  bool keysPresent = false;
  {
    std::lock_guard lock(mutex_);
    modelsPresent = condStepModel_ && flowlmStepModel_ && flowDecoderModel_ && mimiDecoderModel_;
    keysPresent = condLayerKeys_ && flowlmLayerKeys_ && mimiDecoderKeysCache_;
  }
  // After a failed discovery the keys were reset, so the next call reaches this point and reloads
  // all four models.
  if (modelsPresent && keysPresent) return;

  // Tensor names belong to the model objects they were read from: when any
  // is missing the four models are loaded afresh, so a pack repaired on disk
  // is read again.
  const bool ane = placement_ == PocketTtsModelPlacement::ane;
  struct Entry {
    std::string file;
    ml::ComputeUnits units;
  };
  // ane placement swaps the cond prefill and FlowLM step files for their neural-engine exports.
  // The Mimi decoder always runs CPU-only.
  const std::vector<Entry> entries{
      {std::string(ane ? names::condPrefillAneFile : names::condPrefillFile), ml::ComputeUnits::all},
      {std::string(ane ? names::flowlmStepAneFile : names::flowlmStepFileFor(precision_)),
       ane ? ml::ComputeUnits::cpuAndNeuralEngine : ml::ComputeUnits::all},
      {std::string(names::flowDecoderFusedFile), ml::ComputeUnits::all},
      {std::string(names::mimiDecoderFile), ml::ComputeUnits::cpuOnly},
  };
  std::vector<ModelPointer> models;
  for (const auto& entry : entries) {
    models.push_back(loadModel(languageRoot, entry.file, entry.units));
    logger_.info("Loaded " + entry.file + " (computeUnits=" + std::to_string(static_cast<int>(entry.units)) + ")");
  }
  {
    std::lock_guard lock(mutex_);
    // One model object serves as both cond step and cond prefill.
    condStepModel_ = models[0];
    condPrefillModel_ = models[0];
    flowlmStepModel_ = models[1];
    flowDecoderModel_ = models[2];
    mimiDecoderModel_ = models[3];
    // Resetting the keys means stale keys never sit beside new models. If discovery below throws,
    // loadedLocked stays false and the next loadIfNeeded retries.
    condLayerKeys_.reset();
    condPrefillLayerKeys_.reset();
    flowlmLayerKeys_.reset();
    mimiDecoderKeysCache_.reset();
  }

  const int layers = transformerLayers(language_);
  // ane uses fixed names without inspecting the models; otherwise discover may throw
  // DiscoveryError. The cond keys serve both cond step and cond prefill.
  PocketTtsLayerKeys condKeys = ane ? PocketTtsLayerKeys::aneKeys(layers, Kind::cond)
                                    : PocketTtsLayerKeys::discover(*models[0], Kind::cond, layers, "cond_prefill");
  PocketTtsLayerKeys flowlmKeys = ane ? PocketTtsLayerKeys::aneKeys(layers, Kind::flowlm)
                                      : PocketTtsLayerKeys::discover(*models[1], Kind::flowlm, layers, "flowlm_step");
  {
    std::lock_guard lock(mutex_);
    condLayerKeys_ = condKeys;
    condPrefillLayerKeys_ = condKeys;
    flowlmLayerKeys_ = std::move(flowlmKeys);
  }
  // Discovered after the transformer keys, so a FlowLM discovery failure leaves the Mimi keys
  // empty as well.
  PocketTtsMimiKeys mimiKeys = PocketTtsMimiKeys::discover(*models[3]);
  {
    std::lock_guard lock(mutex_);
    mimiDecoderKeysCache_ = std::move(mimiKeys);
  }
  logger_.info("All PocketTTS models loaded in " + secondsText(std::chrono::steady_clock::now() - start));
}

void PocketTtsModelStore::loadStatePipeline(const fs::path& languageRoot) {
  const auto start = std::chrono::steady_clock::now();
  bool statePresent = false;
  bool decoderPresent = false;
  {
    std::lock_guard lock(mutex_);
    statePresent = stateModelsStore_.has_value();
    decoderPresent = mimiDecoderModel_ && mimiDecoderKeysCache_;
  }
  // Each half loads only when it is missing, so a decoder failure does not force the state models
  // to reload.
  if (!statePresent) {
    const std::string file(names::pocketStateFile);
    PocketTtsStateModels models;
    // The same compiled file is loaded twice, once for each function name.
    models.prefill = loadModel(languageRoot, file, ml::ComputeUnits::cpuAndNeuralEngine,
                               std::string(names::StateFunction::prefill));
    models.generate = loadModel(languageRoot, file, ml::ComputeUnits::cpuAndNeuralEngine,
                                std::string(names::StateFunction::generate));
    {
      std::lock_guard lock(mutex_);
      stateModelsStore_ = std::move(models);
    }
    logger_.info("Loaded pocket_state.mlmodelc (functions: prefill, generate; computeUnits=cpuAndNeuralEngine)");
  }
  if (!decoderPresent) {
    ModelPointer decoder = loadModel(languageRoot, std::string(names::mimiDecoderFile), ml::ComputeUnits::cpuOnly);
    {
      std::lock_guard lock(mutex_);
      mimiDecoderModel_ = decoder;
      // Cleared before discovery, so a throw from discover leaves the decoder keys absent and
      // loadedLocked false.
      mimiDecoderKeysCache_.reset();
    }
    PocketTtsMimiKeys keys = PocketTtsMimiKeys::discover(*decoder);
    {
      std::lock_guard lock(mutex_);
      mimiDecoderKeysCache_ = std::move(keys);
    }
    logger_.info("Loaded mimi_decoder.mlmodelc (computeUnits=cpuOnly)");
  }
  logger_.info("PocketTTS state-pipeline models loaded in " + secondsText(std::chrono::steady_clock::now() - start));
}

void PocketTtsModelStore::loadConstantsIfMissing(const fs::path& languageRoot) {
  {
    std::lock_guard lock(mutex_);
    if (constantsBundle_) return;
  }
  // A shared pointer to const lets callers keep the bundle they received, independently of the
  // store.
  auto bundle = std::make_shared<const PocketTtsConstantsBundle>(PocketTtsConstantsLoader::load(languageRoot));
  {
    std::lock_guard lock(mutex_);
    constantsBundle_ = std::move(bundle);
  }
  logger_.info("PocketTTS constants loaded");
}

PocketTtsStateModels PocketTtsModelStore::stateModels() const {
  std::lock_guard lock(mutex_);
  return require(stateModelsStore_, "PocketTTS state models not loaded");
}

PocketTtsModelStore::ModelPointer PocketTtsModelStore::condStep() const {
  std::lock_guard lock(mutex_);
  return require(condStepModel_, "PocketTTS cond_step model not loaded");
}

PocketTtsModelStore::ModelPointer PocketTtsModelStore::condPrefill() const {
  std::lock_guard lock(mutex_);
  return require(condPrefillModel_, "PocketTTS cond_prefill model not loaded");
}

bool PocketTtsModelStore::hasCondPrefill() const {
  std::lock_guard lock(mutex_);
  return condPrefillModel_ != nullptr;
}

// Unlike the other accessors, this returns nullopt instead of throwing when the keys are absent.
std::optional<PocketTtsLayerKeys> PocketTtsModelStore::condPrefillStepLayerKeys() const {
  std::lock_guard lock(mutex_);
  return condPrefillLayerKeys_;
}

PocketTtsModelStore::ModelPointer PocketTtsModelStore::flowlmStep() const {
  std::lock_guard lock(mutex_);
  return require(flowlmStepModel_, "PocketTTS flowlm_step model not loaded");
}

PocketTtsModelStore::ModelPointer PocketTtsModelStore::flowDecoder() const {
  std::lock_guard lock(mutex_);
  return require(flowDecoderModel_, "PocketTTS flow_decoder model not loaded");
}

PocketTtsModelStore::ModelPointer PocketTtsModelStore::mimiDecoder() const {
  std::lock_guard lock(mutex_);
  return require(mimiDecoderModel_, "PocketTTS mimi_decoder model not loaded");
}

std::shared_ptr<const PocketTtsConstantsBundle> PocketTtsModelStore::constants() const {
  std::lock_guard lock(mutex_);
  return require(constantsBundle_, "PocketTTS constants not loaded");
}

PocketTtsLayerKeys PocketTtsModelStore::condStepLayerKeys() const {
  std::lock_guard lock(mutex_);
  return require(condLayerKeys_, "PocketTTS cond_step layer keys not discovered");
}

PocketTtsLayerKeys PocketTtsModelStore::flowLMStepLayerKeys() const {
  std::lock_guard lock(mutex_);
  return require(flowlmLayerKeys_, "PocketTTS flowlm_step layer keys not discovered");
}

PocketTtsMimiKeys PocketTtsModelStore::mimiDecoderKeys() const {
  std::lock_guard lock(mutex_);
  return require(mimiDecoderKeysCache_, "PocketTTS mimi_decoder keys not discovered");
}

fs::path PocketTtsModelStore::repoDir() const {
  std::lock_guard lock(mutex_);
  return require(languageRootDirectory_, "PocketTTS repository not loaded");
}

// Needs loadIfNeeded first for the language root. The fetch runs outside the lock, so concurrent
// requests for the same uncached name may each fetch, and the last one stored stays cached.
std::shared_ptr<const PocketTtsVoiceData> PocketTtsModelStore::voiceData(const std::string& name,
                                                                        const platform::CancellationToken& cancellation) {
  fs::path languageRoot;
  {
    std::lock_guard lock(mutex_);
    if (const auto found = voiceCache_.find(name); found != voiceCache_.end()) return found->second;
    languageRoot = require(languageRootDirectory_, "PocketTTS repository not loaded");
  }
  auto voice = std::make_shared<const PocketTtsVoiceData>(
      PocketTtsResourceDownloader::ensureVoice(name, language_, languageRoot, cancellation));
  std::lock_guard lock(mutex_);
  voiceCache_[name] = voice;
  return voice;
}

void PocketTtsModelStore::loadMimiEncoderIfNeeded(const platform::CancellationToken& cancellation) {
  // A mutex separate from loadMutex_, so loading the encoder does not wait behind the main model
  // load.
  std::lock_guard loading(encoderMutex_);
  {
    std::lock_guard lock(mutex_);
    if (mimiEncoderModel_) return;
  }
  // Loads on CPU and GPU and records whether the encoder came from the pack; that flag later
  // decides whether clone applies a speaker projection.
  const auto load = [&](const fs::path& bundle, bool packLocal) {
    const auto start = std::chrono::steady_clock::now();
    ml::ModelConfiguration configuration;
    configuration.computeUnits = ml::ComputeUnits::cpuAndGPU;
    ModelPointer model = ml::Model::load(bundle, configuration);
    {
      std::lock_guard lock(mutex_);
      mimiEncoderModel_ = std::move(model);
      mimiEncoderIsPackLocal_ = packLocal;
    }
    logger_.info("Mimi encoder loaded in " + secondsText(std::chrono::steady_clock::now() - start));
  };
  // Non-English packs try their own encoder first. When ensurePackMimiEncoder yields no path,
  // loading falls through to the shared encoder.
  if (language_ != PocketTtsLanguage::english) {
    if (const auto bundle = PocketTtsResourceDownloader::ensurePackMimiEncoder(language_, directory_, cancellation)) {
      logger_.info("Loading pack-local Mimi encoder (" + std::string(rawValue(language_)) + ")...");
      load(*bundle, true);
      return;
    }
  }
  const fs::path bundle = PocketTtsResourceDownloader::ensureMimiEncoder(directory_, cancellation);
  logger_.info("Loading Mimi encoder for voice cloning...");
  load(bundle, false);
}

PocketTtsModelStore::ModelPointer PocketTtsModelStore::mimiEncoder() const {
  std::lock_guard lock(mutex_);
  return require(mimiEncoderModel_, "Mimi encoder not loaded. Call loadMimiEncoderIfNeeded() first.");
}

// Looks only at disk and downloads nothing. It checks for the pack-local v3 encoder in the
// language root, then for the shared encoder two directories up. It returns false before
// loadIfNeeded has set the root.
bool PocketTtsModelStore::isMimiEncoderAvailable() const {
  std::optional<fs::path> languageRoot;
  {
    std::lock_guard lock(mutex_);
    languageRoot = languageRootDirectory_;
  }
  if (!languageRoot) return false;
  if (present(*languageRoot / std::string(names::mimiEncoderV3File))) return true;
  return present(languageRoot->parent_path().parent_path() / std::string(names::mimiEncoderFile));
}

bool PocketTtsModelStore::mimiEncoderIsPackLocal() const {
  std::lock_guard lock(mutex_);
  return mimiEncoderIsPackLocal_;
}

PocketTtsVoiceData PocketTtsModelStore::cloneVoice(const fs::path& audioFile) {
  mimiEncoder();  // the encoder's absence is reported before the file is read
  const std::vector<float> samples = PocketTtsVoiceCloner::loadAudio(audioFile);
  return clone(samples);
}

PocketTtsVoiceData PocketTtsModelStore::cloneVoice(std::span<const float> samples) { return clone(samples); }

// The encoder pointer is copied under the lock and encoding runs outside it, so other accessors
// are not blocked.
PocketTtsVoiceData PocketTtsModelStore::clone(std::span<const float> samples) {
  ModelPointer encoder;
  bool packLocal = false;
  {
    std::lock_guard lock(mutex_);
    encoder = require(mimiEncoderModel_, "Mimi encoder not loaded. Call loadMimiEncoderIfNeeded() first.");
    packLocal = mimiEncoderIsPackLocal_;
  }
  // A pack-local encoder gets no projection; a shared encoder gets whatever loadSpeakerProjection
  // yields, possibly nullopt.
  const auto projection = packLocal ? std::nullopt : loadSpeakerProjection();
  return PocketTtsVoiceCloner::cloneVoice(samples, *encoder, projection);
}

// The projection is cached only after both files load. Failures are not cached, so every call
// rereads the files and may warn again.
std::optional<PocketTtsVoiceCloner::SpeakerProjection> PocketTtsModelStore::loadSpeakerProjection() {
  std::optional<fs::path> languageRoot;
  {
    std::lock_guard lock(mutex_);
    if (speakerProjectionCache_) return speakerProjectionCache_;
    languageRoot = languageRootDirectory_;
  }
  if (!languageRoot) return std::nullopt;
  constexpr std::size_t count = PocketTtsVoiceCloner::SpeakerProjection::valueCount;
  // The recover matrix lies two directories above the language root; the target weights lie in its
  // constants_bin folder.
  auto recover = loadFloatBin(languageRoot->parent_path().parent_path() / std::string(names::encoderRecoverPinvFile), count);
  if (recover) {
    auto target = loadFloatBin(*languageRoot / std::string(names::constantsBinDir) /
                                   std::string(names::speakerProjWeightFile), count);
    if (target) {
      PocketTtsVoiceCloner::SpeakerProjection projection(std::move(*recover), std::move(*target));
      std::lock_guard lock(mutex_);
      speakerProjectionCache_ = projection;
      return projection;
    }
  }
  const std::string raw(rawValue(language_));
  // For English the missing projection is silent.
  if (language_ == PocketTtsLanguage::english) return std::nullopt;
  // 24-layer packs warn about the missing projection files; packs with other layer counts warn
  // that they need the pack-local encoder.
  if (transformerLayers(language_) == 24) {
    logger_.warning("PocketTTS speaker projection assets missing for " + raw +
                    " (need encoder_recover_pinv.bin at repo root and speaker_proj_weight.bin in constants_bin). Live "
                    "voice cloning will not place the voice correctly until they are available.");
  } else {
    logger_.warning("PocketTTS live voice cloning for the " + raw +
                    " (6-layer) pack requires the pack-local mimi_encoderv3.mlmodelc, which is unavailable \u2014 the "
                    "shared-encoder fallback produces garbled/truncated output for this pack. Retry once the encoder "
                    "can be downloaded, or use the 24-layer variant (" +
                    raw + "_24l).");
  }
  return std::nullopt;
}

// A read failure returns nullopt silently; a size mismatch logs a warning and returns nullopt.
// Example: expectedCount 4 needs exactly 16 bytes.
std::optional<std::vector<float>> PocketTtsModelStore::loadFloatBin(const fs::path& file,
                                                                   std::size_t expectedCount) const {
  std::vector<uint8_t> bytes;
  try {
    bytes = readPocketTtsFileBytes(file);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (bytes.size() != expectedCount * 4) {
    logger_.warning("PocketTTS projection file " + file.filename().string() + " has " + std::to_string(bytes.size()) +
                    " bytes, expected " + std::to_string(expectedCount * 4) + "; ignoring.");
    return std::nullopt;
  }
  return littleEndianFloats(bytes.data(), expectedCount);
}

}  // namespace tessaro

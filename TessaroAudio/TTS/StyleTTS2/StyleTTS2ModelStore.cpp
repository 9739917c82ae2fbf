/*
 * loadIfNeeded has the downloader put the files in place, records the folder in repoDirectory_,
 * and then fills the eight-slot array from kDefaultModels. Accessors read the slots under mutex_
 * only. bertModel and samplerModel send counts above 57 to a BucketModelCache, whose loader reads
 * the recorded folder, fetches that bucket and loads it. loadMutex_ serializes loadIfNeeded
 * against unload.
 */
#include "TessaroAudio/TTS/StyleTTS2/StyleTTS2ModelStore.h"

#include "TessaroAudio/ModelNames/ModelNames.h"
#include "TessaroAudio/Shared/DoubleText.h"
#include "TessaroAudio/TTS/Shared/CompiledModelLoading.h"
#include "TessaroAudio/TTS/StyleTTS2/StyleTTS2Constants.h"
#include "TessaroAudio/TTS/StyleTTS2/StyleTTS2Error.h"
#include "TessaroAudio/TTS/StyleTTS2/StyleTTS2ResourceDownloader.h"

#include <algorithm>
#include <chrono>

namespace tessaro {
namespace {

namespace fs = std::filesystem;
namespace ml = platform::ml;
namespace names = ModelNames::StyleTTS2;

struct DefaultModel {
  std::string_view file;
  // The units when the store is not CPU only; a CPU-only store loads everything CPU only.
  ml::ComputeUnits units;
};

// In load order, one per slot.
constexpr std::array<DefaultModel, 8> kDefaultModels{{
    {names::textEncoderFile, ml::ComputeUnits::cpuOnly},
    {names::bertFile, ml::ComputeUnits::all},
    {names::refEncoderFile, ml::ComputeUnits::cpuAndGPU},
    {names::fusedDiffusionSamplerFile, ml::ComputeUnits::all},
    {names::durationPredictorFile, ml::ComputeUnits::cpuOnly},
    {names::fusedF0nHarSourceFile, ml::ComputeUnits::cpuOnly},
    {names::decoderPreFile, ml::ComputeUnits::cpuAndNeuralEngine},
    {names::decoderUpsampleFile, ml::ComputeUnits::cpuOnly},
}};

}  // namespace

StyleTTS2ModelStore::StyleTTS2ModelStore(std::optional<fs::path> directory, ml::ComputeUnits computeUnits)
    : logger_(std::string(AppLogger::packageSubsystem) + ".TTS", "StyleTTS2ModelStore"),
      directory_(std::move(directory)),
      computeUnits_(computeUnits) {}

// A CPU-only store forces CPU only; any other store uses the model's own choice, whatever
// computeUnits_ holds. For example, a cpuAndGPU store loads decoderPre with cpuAndNeuralEngine.
ml::ComputeUnits StyleTTS2ModelStore::unitsOr(ml::ComputeUnits accelerated) const {
  return computeUnits_ == ml::ComputeUnits::cpuOnly ? ml::ComputeUnits::cpuOnly : accelerated;
}

StyleTTS2ModelStore::ModelPointer StyleTTS2ModelStore::load(const fs::path& folder, const std::string& fileName,
                                                            ml::ComputeUnits units) const {
  // A missing folder throws modelFileNotFound and a refused one corruptedModel; the log line is
  // written only on success.
  auto model = loadCompiledModel<StyleTTS2Error>(folder, fileName, units);
  logger_.info("Loaded " + fileName);
  return model;
}

void StyleTTS2ModelStore::loadIfNeeded() {
  std::lock_guard loading(loadMutex_);
  {
    std::lock_guard lock(mutex_);
    // Because loadMutex_ is taken first, a second caller waits for the first to finish and then
    // returns here.
    if (std::all_of(models_.begin(), models_.end(), [](const ModelPointer& model) { return model != nullptr; })) return;
  }
  // May download; this runs outside mutex_, so the accessors keep answering meanwhile.
  const fs::path folder = StyleTTS2ResourceDownloader::ensureDefaultModels(directory_);
  {
    std::lock_guard lock(mutex_);
    // Recorded before any model loads, so bucket loads and repoDir() work even if a default model
    // fails later.
    repoDirectory_ = folder;
  }
  logger_.info("Loading StyleTTS2 CoreML models from " + folder.string() + "\u2026");
  const auto start = std::chrono::steady_clock::now();
  // Entry i lands in models_[i], so the table's order must match the Slot enum, from
  // textEncoderSlot at 0 to decoderUpsampleSlot at 7.
  for (std::size_t i = 0; i < kDefaultModels.size(); ++i) {
    {
      std::lock_guard lock(mutex_);
      if (models_[i]) continue;
    }
    // Kept as soon as it loads: a failure later keeps it, and the next call loads only the rest.
    auto model = load(folder, std::string(kDefaultModels[i].file), unitsOr(kDefaultModels[i].units));
    std::lock_guard lock(mutex_);
    models_[i] = std::move(model);
  }
  logger_.info("StyleTTS2 default models loaded in " + secondsText(std::chrono::steady_clock::now() - start));
}

StyleTTS2ModelStore::ModelPointer StyleTTS2ModelStore::slot(Slot which) const {
  std::lock_guard lock(mutex_);
  if (!models_[which]) throw StyleTTS2Error::notInitialized();
  return models_[which];
}

StyleTTS2ModelStore::ModelPointer StyleTTS2ModelStore::textEncoder() const { return slot(textEncoderSlot); }
StyleTTS2ModelStore::ModelPointer StyleTTS2ModelStore::bert() const { return slot(bertSlot); }
StyleTTS2ModelStore::ModelPointer StyleTTS2ModelStore::refEncoder() const { return slot(refEncoderSlot); }
StyleTTS2ModelStore::ModelPointer StyleTTS2ModelStore::fusedDiffusionSampler() const { return slot(samplerSlot); }
StyleTTS2ModelStore::ModelPointer StyleTTS2ModelStore::durationPredictor() const { return slot(durationSlot); }
StyleTTS2ModelStore::ModelPointer StyleTTS2ModelStore::fusedF0nHarSource() const { return slot(f0nSlot); }
StyleTTS2ModelStore::ModelPointer StyleTTS2ModelStore::decoderPre() const { return slot(decoderPreSlot); }
StyleTTS2ModelStore::ModelPointer StyleTTS2ModelStore::decoderUpsample() const { return slot(decoderUpsampleSlot); }

// Takes the first size at or above tokenCount in the ascending list: 100 gives 128, 64 gives 64,
// and 300 throws. Counts of 57 or less also give 64 here.
int StyleTTS2ModelStore::resolveBucket(int64_t tokenCount) {
  for (int bucket : StyleTTS2Constants::bucketTokenSizes) {
    if (bucket >= tokenCount) return bucket;
  }
  throw StyleTTS2Error::noBucketAvailable(tokenCount);
}

StyleTTS2ModelStore::ModelPointer StyleTTS2ModelStore::bucketModel(int64_t tokenCount, Slot defaultSlot,
                                                                   BucketModelCache& cache, const char* filePrefix) {
  // Example: 57 tokens use the default slot, while 58 go to bucket 64.
  if (tokenCount <= defaultModelMaxTokens) return slot(defaultSlot);
  const int bucket = resolveBucket(tokenCount);
  // The loader runs only on a cache miss, under the cache's own load lock rather than loadMutex_,
  // so it does not wait for loadIfNeeded.
  return cache.get(bucket, [&] {
    fs::path folder;
    {
      std::lock_guard lock(mutex_);
      if (!repoDirectory_) throw StyleTTS2Error::notInitialized();
      folder = *repoDirectory_;
    }
    StyleTTS2ResourceDownloader::ensureBucket(bucket, folder);
    // For example, bucket 128 with prefix "bert_fp16_t" loads "bert_fp16_t128.mlmodelc".
    return load(folder, filePrefix + std::to_string(bucket) + ".mlmodelc", unitsOr(ml::ComputeUnits::all));
  });
}

StyleTTS2ModelStore::ModelPointer StyleTTS2ModelStore::bertModel(int64_t tokenCount) {
  return bucketModel(tokenCount, bertSlot, bucketBertModels_, "bert_fp16_t");
}

StyleTTS2ModelStore::ModelPointer StyleTTS2ModelStore::samplerModel(int64_t tokenCount) {
  return bucketModel(tokenCount, samplerSlot, bucketSamplerModels_, "fused_diffusion_sampler_fp16_t");
}

fs::path StyleTTS2ModelStore::repoDir() const {
  std::lock_guard lock(mutex_);
  if (!repoDirectory_) throw StyleTTS2Error::notInitialized();
  return *repoDirectory_;
}

void StyleTTS2ModelStore::unload() {
  // Waits for a running loadIfNeeded to end, so that call cannot refill slots after they are
  // cleared.
  std::lock_guard loading(loadMutex_);
  {
    std::lock_guard lock(mutex_);
    models_.fill(nullptr);
  }
  // Clearing bumps each cache's generation, so a bucket load still in flight returns its model but
  // does not keep it.
  bucketBertModels_.clear();
  bucketSamplerModels_.clear();
}

}  // namespace tessaro

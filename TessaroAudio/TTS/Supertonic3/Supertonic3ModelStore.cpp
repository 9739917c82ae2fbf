/*
 * Loads and hands out the Supertonic-3 models behind two locks. loadIfNeeded holds loadMutex_ for
 * its whole run: it fetches the repository through the resource downloader, reads the
 * configuration and loads each up-front model into its field under mutex_, the lock the accessors
 * take. Fixed-length vector estimators are loaded one bucket at a time through bucketModels_,
 * which needs repoDirectory_ from an earlier load. unload takes the load lock, so it never runs
 * during a load. Models leave as shared pointers, so a caller still holding one keeps it alive
 * after unload.
 */
#include "TessaroAudio/TTS/Supertonic3/Supertonic3ModelStore.h"

#include "TessaroAudio/ModelNames/ModelNames.h"
#include "TessaroAudio/Shared/DoubleText.h"
#include "TessaroAudio/TTS/Shared/CompiledModelLoading.h"
#include "TessaroAudio/TTS/Shared/TtsFileContents.h"
#include "TessaroAudio/TTS/Supertonic3/Supertonic3Error.h"
#include "TessaroAudio/TTS/Supertonic3/Supertonic3ResourceDownloader.h"

#include <chrono>

namespace tessaro {
namespace {

namespace fs = std::filesystem;
namespace ml = platform::ml;
namespace names = ModelNames::Supertonic3;

}  // namespace

Supertonic3ModelStore::Supertonic3ModelStore(std::optional<fs::path> directory, ml::ComputeUnits computeUnits,
                                             Supertonic3VectorEstimator vectorEstimator)
    : directory_(std::move(directory)), computeUnits_(computeUnits), veOption_(vectorEstimator) {}

// The aneBucketed choice loads its estimators per bucket on request, so only the variable-length
// choices count an estimator here; the caller holds mutex_.
bool Supertonic3ModelStore::upFrontModelsLoaded() const {
  const bool variable = veOption_.kind != Supertonic3VectorEstimator::Kind::aneBucketed;
  return textEncoderModel_ && durationPredictorModel_ && vocoderModel_ && (!variable || vectorEstimatorModel_);
}

// cpuOnly wins over any accelerated request; every other setting yields the caller's choice. For
// example, a store set to cpuAndNeuralEngine asking unitsOr(cpuAndGPU) gets cpuAndGPU.
ml::ComputeUnits Supertonic3ModelStore::unitsOr(ml::ComputeUnits accelerated) const {
  return computeUnits_ == ml::ComputeUnits::cpuOnly ? ml::ComputeUnits::cpuOnly : accelerated;
}

Supertonic3ModelStore::ModelPointer Supertonic3ModelStore::loadModel(const fs::path& repository,
                                                                     const std::string& fileName,
                                                                     ml::ComputeUnits units) const {
  // The load runs without mutex_. The log line is reached only when the load did not throw.
  auto model = loadCompiledModel<Supertonic3Error>(repository, fileName, units);
  logger_.info("Loaded " + fileName);
  return model;
}

// A missing file, or one whose existence check fails, leaves config_ as it was. A parse or decode
// error is logged and config_ is kept, and parsing runs outside the lock.
void Supertonic3ModelStore::readConfiguration(const fs::path& repository) {
  const fs::path file = repository / std::string(names::configFile);
  std::error_code error;
  if (!fs::exists(file, error)) return;
  try {
    const auto config = Supertonic3Config::fromJSON(nlohmann::json::parse(readFileContents(file)));
    std::lock_guard lock(mutex_);
    config_ = config;
  } catch (const std::exception& failure) {
    logger_.warning("Failed to decode tts.json (" + std::string(failure.what()) + "); using compile-time defaults");
  }
}

void Supertonic3ModelStore::loadIfNeeded() {
  // Held across the download and every load, so a second caller blocks here and then returns at
  // the check below. mutex_ is taken only briefly, so accessors never wait behind the download.
  std::lock_guard loading(loadMutex_);
  {
    std::lock_guard lock(mutex_);
    if (upFrontModelsLoaded()) return;
  }
  // The variant of the vector-estimator option decides which estimator files must be present
  // before the download is skipped.
  const fs::path repository = Supertonic3ResourceDownloader::ensureModels(directory_, veOption_.downloadVariant());
  {
    std::lock_guard lock(mutex_);
    // This is set before any model loads, so bucket loads and repoDir() work even when a later
    // up-front load throws.
    repoDirectory_ = repository;
  }
  readConfiguration(repository);
  logger_.info("Loading Supertonic-3 CoreML models from " + repository.string() + "\u2026");
  const auto start = std::chrono::steady_clock::now();

  // Each model is kept as soon as it loads, so a failure part way keeps the
  // ones before it and the next call loads only the rest.
  const auto ensure = [&](ModelPointer Supertonic3ModelStore::*field, const std::string& fileName,
                          ml::ComputeUnits units) {
    {
      std::lock_guard lock(mutex_);
      // A model kept from an earlier, partly failed call is not loaded again.
      if (this->*field) return;
    }
    // The load runs without the state lock, and no other load or unload can write the field
    // meanwhile, since both hold loadMutex_.
    auto model = loadModel(repository, fileName, units);
    std::lock_guard lock(mutex_);
    this->*field = std::move(model);
  };
  ensure(&Supertonic3ModelStore::textEncoderModel_, std::string(names::textEncoderFile), computeUnits_);
  ensure(&Supertonic3ModelStore::durationPredictorModel_, std::string(names::durationPredictorFile), computeUnits_);
  ensure(&Supertonic3ModelStore::vocoderModel_, std::string(names::vocoderFile), computeUnits_);
  // aneBucketed loads nothing here. dynamic loads the quantized file with no bucket on CPU and GPU
  // unless the store is cpuOnly. fp16Dynamic loads the plain file on the store's own units.
  switch (veOption_.kind) {
    case Supertonic3VectorEstimator::Kind::aneBucketed:
      break;
    case Supertonic3VectorEstimator::Kind::dynamic:
      ensure(&Supertonic3ModelStore::vectorEstimatorModel_,
             names::vectorEstimatorFileFor(Supertonic3Quantizations::rawValue(veOption_.quantization), std::nullopt),
             unitsOr(ml::ComputeUnits::cpuAndGPU));
      break;
    case Supertonic3VectorEstimator::Kind::fp16Dynamic:
      ensure(&Supertonic3ModelStore::vectorEstimatorModel_, std::string(names::vectorEstimatorFile), computeUnits_);
      break;
  }
  // start was taken after the download and the configuration read, so the time covers only the
  // model loads.
  logger_.info("Supertonic-3 models loaded in " + secondsText(std::chrono::steady_clock::now() - start));
}

Supertonic3Config Supertonic3ModelStore::config() const {
  std::lock_guard lock(mutex_);
  return config_;
}

Supertonic3ModelStore::ModelPointer Supertonic3ModelStore::textEncoder() const {
  std::lock_guard lock(mutex_);
  if (!textEncoderModel_) throw Supertonic3Error::notInitialized();
  return textEncoderModel_;
}

Supertonic3ModelStore::ModelPointer Supertonic3ModelStore::durationPredictor() const {
  std::lock_guard lock(mutex_);
  if (!durationPredictorModel_) throw Supertonic3Error::notInitialized();
  return durationPredictorModel_;
}

Supertonic3ModelStore::ModelPointer Supertonic3ModelStore::vocoder() const {
  std::lock_guard lock(mutex_);
  if (!vocoderModel_) throw Supertonic3Error::notInitialized();
  return vocoderModel_;
}

// Does not take loadMutex_, so a bucket load can overlap loadIfNeeded.
Supertonic3ModelStore::VectorEstimatorChoice Supertonic3ModelStore::vectorEstimator(int64_t latentLength) {
  if (veOption_.kind != Supertonic3VectorEstimator::Kind::aneBucketed) {
    std::lock_guard lock(mutex_);
    if (!vectorEstimatorModel_) throw Supertonic3Error::notInitialized();
    return {vectorEstimatorModel_, latentLength};
  }
  int bucket = 0;
  // The first bucket at least as long wins. With 128, 256, 512, a length of 200 pads to 256, a
  // length of 0 or less gets 128, and 513 matches none.
  for (int candidate : names::aneBuckets) {
    if (candidate >= latentLength) {
      bucket = candidate;
      break;
    }
  }
  // A bucket of 0 means no candidate held the latent.
  if (bucket == 0) {
    throw Supertonic3Error::inferenceFailed(
        "vector_estimator", "latent length " + std::to_string(latentLength) + " exceeds largest ANE bucket " +
                                std::to_string(names::aneBuckets.back()) + "; use a dynamic VectorEstimator");
  }
  // The repository path is copied under mutex_ and the model is loaded outside it. Before any
  // loadIfNeeded has set the path, this throws notInitialized.
  auto model = bucketModels_.get(bucket, [&] {
    fs::path repository;
    {
      std::lock_guard lock(mutex_);
      if (!repoDirectory_) throw Supertonic3Error::notInitialized();
      repository = *repoDirectory_;
    }
    const std::string fileName =
        names::vectorEstimatorFileFor(Supertonic3Quantizations::rawValue(veOption_.quantization), bucket);
    return loadModel(repository, fileName, unitsOr(ml::ComputeUnits::cpuAndNeuralEngine));
  });
  return {std::move(model), bucket};
}

// repoDirectory_ is set once a load gets past ensureModels, and unload keeps it.
fs::path Supertonic3ModelStore::repoDir() const {
  std::lock_guard lock(mutex_);
  if (!repoDirectory_) throw Supertonic3Error::notInitialized();
  return *repoDirectory_;
}

fs::path Supertonic3ModelStore::unicodeIndexerURL() const { return repoDir() / std::string(names::unicodeIndexerFile); }

// repoDirectory_ and config_ survive, so after unload a bucketed vectorEstimator call can still
// load a bucket model.
void Supertonic3ModelStore::unload() {
  std::lock_guard loading(loadMutex_);
  {
    std::lock_guard lock(mutex_);
    textEncoderModel_.reset();
    durationPredictorModel_.reset();
    vocoderModel_.reset();
    vectorEstimatorModel_.reset();
  }
  // Cleared after the state lock is released.
  bucketModels_.clear();
}

}  // namespace tessaro

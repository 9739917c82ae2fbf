/*
 * Loads and hands out the LuxTTS models of one variant behind two locks. loadMutex_ serialises
 * loadIfNeeded() and unload() for their whole run, downloads included. mutex_ guards the model
 * fields and is held only for short reads and writes, never across a download or a model load.
 * Vocoders load lazily through the bucket cache, using the repository folder that loadIfNeeded()
 * records.
 */
#include "TessaroAudio/TTS/LuxTts/LuxTtsModelStore.h"

#include "TessaroAudio/ModelNames/ModelNames.h"
#include "TessaroAudio/Shared/DoubleText.h"
#include "TessaroAudio/TTS/LuxTts/LuxTtsError.h"
#include "TessaroAudio/TTS/LuxTts/LuxTtsResourceDownloader.h"
#include "TessaroAudio/TTS/Shared/CompiledModelLoading.h"

#include <chrono>

namespace tessaro {
namespace {

namespace fs = std::filesystem;
namespace ml = platform::ml;
namespace names = ModelNames::LuxTts;

}  // namespace

LuxTtsModelStore::LuxTtsModelStore(std::optional<fs::path> directory, std::string variant,
                                   std::optional<ml::ComputeUnits> computeUnitsOverride)
    : directory_(std::move(directory)), variant_(std::move(variant)), computeUnitsOverride_(computeUnitsOverride) {}

LuxTtsModelStore::LuxTtsModelStore(std::optional<fs::path> directory)
    : LuxTtsModelStore(std::move(directory), names::defaultVariant()) {}

// Called with mutex_ held; all three pieces must be present for the store to count as loaded.
bool LuxTtsModelStore::loaded() const { return textEncoderModel_ && fmDecoderModel_ && loadedTokenizer_; }

LuxTtsModelStore::ModelPointer LuxTtsModelStore::loadModel(const fs::path& repository, const std::string& fileName,
                                                           ml::ComputeUnits units) const {
  auto model = loadCompiledModel<LuxTtsError>(repository, fileName, units);
  // The log line is written only after the load has returned without throwing.
  logger_.info("Loaded " + fileName);
  return model;
}

void LuxTtsModelStore::loadIfNeeded(const DownloadProgressHandler& progressHandler) {
  std::lock_guard loading(loadMutex_);
  {
    std::lock_guard lock(mutex_);
    // A caller that waited on loadMutex_ behind a successful load returns here without touching
    // the disk.
    if (loaded()) return;
  }
  const fs::path repository = LuxTtsResourceDownloader::ensureModels(directory_, variant_, progressHandler);
  {
    std::lock_guard lock(mutex_);
    // The folder is recorded before any model loads, so vocoder() works even if an encoder or
    // decoder load then throws; unload() leaves it set.
    repoDirectory_ = repository;
  }
  logger_.info("Loading LuxTTS CoreML models (" + variant_ + "/) from " + repository.string() + "\u2026");
  const auto start = std::chrono::steady_clock::now();
  // An override wins. Otherwise the "ane" variant runs on CPU and neural engine, and every other
  // variant on CPU and GPU.
  const ml::ComputeUnits units = computeUnitsOverride_.value_or(
      variant_ == names::aneVariant ? ml::ComputeUnits::cpuAndNeuralEngine : ml::ComputeUnits::cpuAndGPU);

  // Each piece is kept as soon as it loads, so a failure part way keeps the
  // ones before it and the next call loads only the rest.
  const auto ensure = [&](ModelPointer LuxTtsModelStore::*field, const std::string& fileName) {
    {
      std::lock_guard lock(mutex_);
      if (this->*field) return;
    }
    // The load runs outside the state lock, so the accessors answer during it.
    auto model = loadModel(repository, fileName, units);
    std::lock_guard lock(mutex_);
    this->*field = std::move(model);
  };
  // Pieces load in this order: encoder, decoder, vocabulary. A throw stops the sequence and leaves
  // the later pieces unloaded.
  ensure(&LuxTtsModelStore::textEncoderModel_, names::textEncoderFile(variant_));
  ensure(&LuxTtsModelStore::fmDecoderModel_, names::fmDecoderFile(variant_));
  bool haveTokenizer = false;
  {
    std::lock_guard lock(mutex_);
    haveTokenizer = loadedTokenizer_ != nullptr;
  }
  if (!haveTokenizer) {
    // The vocabulary's construction errors propagate from here.
    auto tokenizer = std::make_shared<const LuxTtsTokenizer>(repository / std::string(names::tokensFile));
    std::lock_guard lock(mutex_);
    loadedTokenizer_ = std::move(tokenizer);
  }
  logger_.info("LuxTTS models loaded in " + secondsText(std::chrono::steady_clock::now() - start));
}

LuxTtsModelStore::ModelPointer LuxTtsModelStore::textEncoder() const {
  std::lock_guard lock(mutex_);
  // This also throws after unload(). The returned shared pointer keeps the model alive for a
  // caller that holds it past unload().
  if (!textEncoderModel_) throw LuxTtsError::notInitialized();
  return textEncoderModel_;
}

LuxTtsModelStore::ModelPointer LuxTtsModelStore::fmDecoder() const {
  std::lock_guard lock(mutex_);
  if (!fmDecoderModel_) throw LuxTtsError::notInitialized();
  return fmDecoderModel_;
}

std::shared_ptr<const LuxTtsTokenizer> LuxTtsModelStore::tokenizer() const {
  std::lock_guard lock(mutex_);
  if (!loadedTokenizer_) throw LuxTtsError::notInitialized();
  return loadedTokenizer_;
}

LuxTtsModelStore::ModelPointer LuxTtsModelStore::vocoder(int bucket) {
  return vocoderModels_.get(bucket, [&] {
    fs::path repository;
    {
      std::lock_guard lock(mutex_);
      // Throws if loadIfNeeded() has never reached the point where it records the folder.
      if (!repoDirectory_) throw LuxTtsError::notInitialized();
      repository = *repoDirectory_;
    }
    // Only 282 picks the smaller file; a bucket of 300, for example, loads the 555 file and is
    // cached under 300.
    const std::string fileName(bucket == 282 ? names::vocoder282File : names::vocoder555File);
    // Vocoders ignore the variant's units and use CPU and GPU unless overridden.
    return loadModel(repository, fileName, computeUnitsOverride_.value_or(ml::ComputeUnits::cpuAndGPU));
  });
}

void LuxTtsModelStore::unload() {
  std::lock_guard loading(loadMutex_);
  {
    std::lock_guard lock(mutex_);
    textEncoderModel_.reset();
    fmDecoderModel_.reset();
    loadedTokenizer_.reset();
  }
  // The vocoder cache is cleared outside mutex_; only loadMutex_ is held here.
  vocoderModels_.clear();
}

}  // namespace tessaro

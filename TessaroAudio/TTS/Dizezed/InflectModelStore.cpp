/*
 * Locates or downloads a Dizezed size's models through the resource downloader and loads them with
 * the store's compute units. loadIfNeeded() fixes the folder and loads the encoder. After that,
 * synthesizer() picks the frame bucket for a length and asks the bucket cache for that bucket's
 * model, with a loader that reads the stored folder. mutex_ guards the encoder and the folder,
 * while loadMutex_ keeps loading and unloading from overlapping.
 */
#include "TessaroAudio/TTS/Dizezed/InflectModelStore.h"

#include "TessaroAudio/ModelNames/ModelNames.h"
#include "TessaroAudio/TTS/Dizezed/InflectConstants.h"
#include "TessaroAudio/TTS/Dizezed/InflectError.h"
#include "TessaroAudio/TTS/Dizezed/InflectResourceDownloader.h"
#include "TessaroAudio/TTS/Shared/CompiledModelLoading.h"

#include <algorithm>

namespace tessaro {
namespace {

namespace fs = std::filesystem;
namespace ml = platform::ml;

}  // namespace

InflectModelStore::InflectModelStore(InflectVariant variant, std::optional<fs::path> directory,
                                     ml::ComputeUnits computeUnits)
    : variant_(variant), directory_(std::move(directory)), computeUnits_(computeUnits) {}

InflectModelStore::ModelPointer InflectModelStore::loadModel(const fs::path& folder, const std::string& fileName) const {
  return loadCompiledModel<InflectError>(folder, fileName, computeUnits_);
}

void InflectModelStore::loadIfNeeded() {
  std::lock_guard loading(loadMutex_);
  {
    std::lock_guard lock(mutex_);
    // A loaded encoder marks a finished load, so later callers return here without touching the
    // disk.
    if (encoderModel_) return;
  }
  // This runs without mutex_ held, so encoder() and synthesizer() are not held up by a download.
  const fs::path folder = InflectResourceDownloader::ensureModels(variant_, directory_);
  {
    std::lock_guard lock(mutex_);
    repoDirectory_ = folder;
  }
  auto encoder = loadModel(folder, std::string(ModelNames::Dizezed::encoderFile));
  {
    std::lock_guard lock(mutex_);
    encoderModel_ = std::move(encoder);
  }
  logger_.info("Dizezed " + std::string(InflectVariants::rawValue(variant_)) + " encoder loaded from " +
               folder.string());
}

InflectModelStore::ModelPointer InflectModelStore::encoder() const {
  std::lock_guard lock(mutex_);
  if (!encoderModel_) throw InflectError::notInitialized();
  return encoderModel_;
}

InflectModelStore::SynthesizerChoice InflectModelStore::synthesizer(int64_t frames) {
  const auto& buckets = InflectConstants::frameBuckets;
  // Takes the first bucket not below frames: 300 frames picks 384, 2048 picks 2048, and 3000 finds
  // none and throws durationOverflow(3000, 2048).
  const auto found = std::find_if(buckets.begin(), buckets.end(), [frames](int bucket) { return bucket >= frames; });
  if (found == buckets.end()) throw InflectError::durationOverflow(frames, buckets.back());
  const int bucket = *found;
  auto model = bucketModels_.get(bucket, [&] {
    fs::path folder;
    {
      std::lock_guard lock(mutex_);
      // There is no folder until loadIfNeeded() has got past the download.
      if (!repoDirectory_) throw InflectError::notInitialized();
      folder = *repoDirectory_;
    }
    auto loaded = loadModel(folder, ModelNames::Dizezed::synthesizerFile(bucket));
    logger_.info("Dizezed " + std::string(InflectVariants::rawValue(variant_)) + " synthesizer bucket f" +
                 std::to_string(bucket) + " loaded");
    return loaded;
  });
  return {std::move(model), bucket};
}

void InflectModelStore::unload() {
  std::lock_guard loading(loadMutex_);
  {
    std::lock_guard lock(mutex_);
    encoderModel_.reset();
  }
  // repoDirectory_ is left set, so a later synthesizer() call can load buckets from the same
  // folder again.
  bucketModels_.clear();
}

}  // namespace tessaro

#pragma once
// Holds the StyleTTS2 models: makes sure the eight default models are on disk,
// loads them with a processor choice per model, and loads the token-length
// bucket variants of the BERT model and the diffusion sampler (64, 128, 256
// tokens) on first request, fetching them when missing. Token counts up to 57
// are served by the default models. The store never runs a prediction.
//
// Thread-safe. loadIfNeeded() runs whole under its own load lock, so a second
// caller waits and finds the work done; the accessors never wait behind a
// download. The store counts as loaded only when all eight models are in: a
// failed load keeps what loaded before the failure, and the next
// loadIfNeeded() loads the rest.

#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/TTS/Shared/BucketModelCache.h"
#include "platform/ml/Model.h"
#include "platform/ml/ModelConfiguration.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

namespace tessaro {

class StyleTTS2ModelStore {
public:
  using ModelPointer = std::shared_ptr<platform::ml::Model>;

  // The largest token count the default BERT model and sampler serve.
  static constexpr int64_t defaultModelMaxTokens = 57;

  // `directory`: the models root holding "styletts2" (nullopt: the synthesis
  // models root). No file access.
  StyleTTS2ModelStore(std::optional<std::filesystem::path> directory, platform::ml::ComputeUnits computeUnits);

  // Throws StyleTTS2Error (downloadFailed, modelFileNotFound, corruptedModel)
  // or the file system's error for a models root that cannot be created.
  // Blocking: call from a worker thread.
  void loadIfNeeded();

  // The default models; each throws StyleTTS2Error::notInitialized when absent.
  ModelPointer textEncoder() const;
  ModelPointer bert() const;
  ModelPointer refEncoder() const;
  ModelPointer fusedDiffusionSampler() const;
  ModelPointer durationPredictor() const;
  ModelPointer fusedF0nHarSource() const;
  ModelPointer decoderPre() const;
  ModelPointer decoderUpsample() const;

  // The model for `tokenCount` tokens: the default one up to 57, else the
  // smallest bucket's (fetched and loaded on first request). Throws
  // noBucketAvailable above 256, notInitialized before the first load, and
  // the download and load errors.
  ModelPointer bertModel(int64_t tokenCount);
  ModelPointer samplerModel(int64_t tokenCount);

  // The smallest of 64, 128, 256 holding `tokenCount`; throws noBucketAvailable.
  static int resolveBucket(int64_t tokenCount);

  std::filesystem::path repoDir() const;

  // Drops every model; the folder stays. Waits for a load in progress to end.
  void unload();

private:
  enum Slot { textEncoderSlot, bertSlot, refEncoderSlot, samplerSlot, durationSlot, f0nSlot, decoderPreSlot,
              decoderUpsampleSlot, slotCount };

  ModelPointer slot(Slot which) const;
  ModelPointer bucketModel(int64_t tokenCount, Slot defaultSlot, BucketModelCache& cache, const char* filePrefix);
  ModelPointer load(const std::filesystem::path& folder, const std::string& fileName,
                    platform::ml::ComputeUnits units) const;
  platform::ml::ComputeUnits unitsOr(platform::ml::ComputeUnits accelerated) const;

  const AppLogger logger_;
  const std::optional<std::filesystem::path> directory_;
  const platform::ml::ComputeUnits computeUnits_;

  std::mutex loadMutex_;
  mutable std::mutex mutex_;  // guards the two fields below
  std::array<ModelPointer, slotCount> models_;
  std::optional<std::filesystem::path> repoDirectory_;
  BucketModelCache bucketBertModels_;
  BucketModelCache bucketSamplerModels_;
};

}  // namespace tessaro

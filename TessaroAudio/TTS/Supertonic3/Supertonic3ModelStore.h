#pragma once
// Holds the Supertonic-3 models: makes sure the repository is present, reads
// "tts.json", loads the text encoder, duration predictor and vocoder (and a
// variable-length vector estimator) up front, and the fixed-length vector
// estimators one latent-length bucket at a time on first request. The store
// never runs a prediction: the models it hands out are used outside it, from
// any thread.
//
// Thread-safe. loadIfNeeded() runs whole under its own load lock, so a second
// caller waits and finds the work done; the accessors take only the state
// lock and never wait behind a download. The store counts as loaded only
// when every up-front model is in: a failed load keeps what loaded before the
// failure, and the next loadIfNeeded() loads the rest.

#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/TTS/Shared/BucketModelCache.h"
#include "TessaroAudio/TTS/Supertonic3/Supertonic3Config.h"
#include "TessaroAudio/TTS/Supertonic3/Supertonic3VectorEstimator.h"
#include "platform/ml/Model.h"
#include "platform/ml/ModelConfiguration.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

namespace tessaro {

class Supertonic3ModelStore {
public:
  using ModelPointer = std::shared_ptr<platform::ml::Model>;

  struct VectorEstimatorChoice {
    ModelPointer model;
    int64_t paddedLength = 0;  // the latent length the model takes, at least the one asked for
  };

  // `directory`: the base folder holding "supertonic-3" (nullopt: the
  // synthesis models root). No file access.
  Supertonic3ModelStore(std::optional<std::filesystem::path> directory, platform::ml::ComputeUnits computeUnits,
                        Supertonic3VectorEstimator vectorEstimator = Supertonic3VectorEstimator::defaultChoice());

  // Fetches the repository when files are missing, reads "tts.json" (a bad
  // one is a warning: the current configuration stays) and loads the
  // up-front models. Throws Supertonic3Error (downloadFailed,
  // modelFileNotFound, corruptedModel) or the file system's error for a cache
  // folder that cannot be created. Blocking: call from a worker thread.
  void loadIfNeeded();

  Supertonic3Config config() const;
  const Supertonic3VectorEstimator& vectorEstimatorOption() const { return veOption_; }

  // The loaded model; throws Supertonic3Error::notInitialized when it is not.
  ModelPointer textEncoder() const;
  ModelPointer durationPredictor() const;
  ModelPointer vocoder() const;

  // The vector estimator for a latent of `latentLength` frames and the length
  // to pad it to: the variable-length model with the same length, or the
  // fixed-length model of the smallest bucket of 128, 256, 512 that holds it
  // (loaded on first request). Throws notInitialized, inferenceFailed
  // ("vector_estimator") above 512 frames with fixed-length models, and the
  // load errors.
  VectorEstimatorChoice vectorEstimator(int64_t latentLength);

  std::filesystem::path repoDir() const;
  // repoDir() / "unicode_indexer.json".
  std::filesystem::path unicodeIndexerURL() const;

  // Releases every model; the repository folder and the configuration stay.
  // Waits for a load in progress to end.
  void unload();

private:
  bool upFrontModelsLoaded() const;  // state lock held
  void readConfiguration(const std::filesystem::path& repository);
  ModelPointer loadModel(const std::filesystem::path& repository, const std::string& fileName,
                         platform::ml::ComputeUnits units) const;
  platform::ml::ComputeUnits unitsOr(platform::ml::ComputeUnits accelerated) const;

  const AppLogger logger_{"Supertonic3ModelStore"};
  const std::optional<std::filesystem::path> directory_;
  const platform::ml::ComputeUnits computeUnits_;
  const Supertonic3VectorEstimator veOption_;

  std::mutex loadMutex_;
  mutable std::mutex mutex_;  // guards the fields below
  std::optional<std::filesystem::path> repoDirectory_;
  ModelPointer textEncoderModel_;
  ModelPointer durationPredictorModel_;
  ModelPointer vocoderModel_;
  ModelPointer vectorEstimatorModel_;
  Supertonic3Config config_;
  BucketModelCache bucketModels_;
};

}  // namespace tessaro

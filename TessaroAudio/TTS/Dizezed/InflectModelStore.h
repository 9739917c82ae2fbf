#pragma once
// Holds a Dizezed size's models: makes sure they are on disk, loads the
// encoder up front and each fixed-length synthesizer the first time a
// predicted length needs its frame bucket. Every model uses the store's
// processor choice. The store never runs a prediction.
//
// Thread-safe. loadIfNeeded() runs whole under its own load lock, so a second
// caller waits and finds the work done; the accessors never wait behind a
// download.

#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/TTS/Dizezed/InflectVariant.h"
#include "TessaroAudio/TTS/Shared/BucketModelCache.h"
#include "platform/ml/Model.h"
#include "platform/ml/ModelConfiguration.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

namespace tessaro {

class InflectModelStore {
public:
  using ModelPointer = std::shared_ptr<platform::ml::Model>;

  struct SynthesizerChoice {
    ModelPointer model;
    int bucket = 0;  // the frame count to pad the synthesizer's input to
  };

  // `directory`: the base folder (nullopt: the synthesis models root). No file access.
  InflectModelStore(InflectVariant variant, std::optional<std::filesystem::path> directory,
                    platform::ml::ComputeUnits computeUnits);

  // Throws InflectError (downloadFailed, modelFileNotFound, corruptedModel)
  // or the file system's error. Blocking: call from a worker thread.
  void loadIfNeeded();

  // Throws InflectError::notInitialized when not loaded.
  ModelPointer encoder() const;

  // The synthesizer of the smallest frame bucket holding `frames` (any count
  // up to 256 gives 256), loaded on first request. Throws durationOverflow
  // above 2048 frames before any file access, notInitialized before the
  // first load, and the load errors.
  SynthesizerChoice synthesizer(int64_t frames);

  // Releases every model; the folder stays. Waits for a load in progress to end.
  void unload();

private:
  ModelPointer loadModel(const std::filesystem::path& folder, const std::string& fileName) const;

  const AppLogger logger_{"InflectModelStore"};
  const InflectVariant variant_;
  const std::optional<std::filesystem::path> directory_;
  const platform::ml::ComputeUnits computeUnits_;

  std::mutex loadMutex_;
  mutable std::mutex mutex_;  // guards the two fields below
  ModelPointer encoderModel_;
  std::optional<std::filesystem::path> repoDirectory_;
  BucketModelCache bucketModels_;
};

}  // namespace tessaro

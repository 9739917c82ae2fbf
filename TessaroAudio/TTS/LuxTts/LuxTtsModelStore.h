#pragma once
// Holds the LuxTTS models of one variant ("gpu" or "ane"): makes sure the
// repository is present, loads the text encoder, the flow-matching decoder
// and the phoneme vocabulary up front, and the two fixed-shape vocoders one
// bucket at a time on first request. The store never runs a prediction: the
// models it hands out are used outside it, from any thread.
//
// Thread-safe. loadIfNeeded() runs whole under its own load lock, so a second
// caller waits and finds the work done; the accessors take only the state
// lock and never wait behind a download. The store counts as loaded only
// when encoder, decoder and vocabulary are all in: a failed load keeps what
// loaded before the failure, and the next loadIfNeeded() loads the rest.

#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/Shared/Download/DownloadProgress.h"
#include "TessaroAudio/TTS/LuxTts/LuxTtsTokenizer.h"
#include "TessaroAudio/TTS/Shared/BucketModelCache.h"
#include "platform/ml/Model.h"
#include "platform/ml/ModelConfiguration.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace tessaro {

class LuxTtsModelStore {
public:
  using ModelPointer = std::shared_ptr<platform::ml::Model>;

  // `directory`: the base folder holding "luxtts" (nullopt: the synthesis
  // models root). `variant` names the folder of encoder and decoder and their
  // compute units ("ane": CPU and neural engine, any other: CPU and GPU);
  // `computeUnitsOverride`, when set, applies to every model. No file access.
  explicit LuxTtsModelStore(std::optional<std::filesystem::path> directory, std::string variant,
                            std::optional<platform::ml::ComputeUnits> computeUnitsOverride = std::nullopt);
  // The variant ModelNames::LuxTts::defaultVariant() gives now.
  explicit LuxTtsModelStore(std::optional<std::filesystem::path> directory = std::nullopt);

  // Fetches the variant when files are missing and loads encoder, decoder
  // and vocabulary. Throws LuxTtsError (downloadFailed, modelFileNotFound,
  // corruptedModel, tokenizerFailed) or the file system's error for a cache
  // folder that cannot be created. Blocking: call from a worker thread.
  void loadIfNeeded(const DownloadProgressHandler& progressHandler = {});

  // The loaded model or vocabulary; throws LuxTtsError::notInitialized.
  ModelPointer textEncoder() const;
  ModelPointer fmDecoder() const;
  std::shared_ptr<const LuxTtsTokenizer> tokenizer() const;

  // The vocoder for `bucket` frames: "vocoder/Vocoder282.mlmodelc" for 282,
  // "vocoder/Vocoder555.mlmodelc" for any other value, loaded on first
  // request (CPU and GPU unless overridden) and kept under that value.
  // Throws notInitialized before the repository is known, and the load errors.
  ModelPointer vocoder(int bucket);

  // Releases the models and the vocabulary; the repository folder stays, so
  // vocoders can still load. Waits for a load in progress to end.
  void unload();

  const std::string& variant() const { return variant_; }

private:
  bool loaded() const;  // state lock held
  ModelPointer loadModel(const std::filesystem::path& repository, const std::string& fileName,
                         platform::ml::ComputeUnits units) const;

  const AppLogger logger_{"LuxTtsModelStore"};
  const std::optional<std::filesystem::path> directory_;
  const std::string variant_;
  const std::optional<platform::ml::ComputeUnits> computeUnitsOverride_;

  std::mutex loadMutex_;
  mutable std::mutex mutex_;  // guards the fields below
  std::optional<std::filesystem::path> repoDirectory_;
  ModelPointer textEncoderModel_;
  ModelPointer fmDecoderModel_;
  std::shared_ptr<const LuxTtsTokenizer> loadedTokenizer_;
  BucketModelCache vocoderModels_;
};

}  // namespace tessaro

#pragma once
// A model bundle for Parakeet transducer models that serve one language or
// model family each from a repository of their own, described by a
// configuration: the repository, the model and vocabulary files, the blank
// token and the word used in log lines. The package defines no configuration
// of its own; whoever supplies one decides which languages get a bundle.
//
// The static operations that touch the model hub block the calling thread
// (call them from a worker thread) and stop promptly when `cancellation`
// fires. The folder `load` takes and `download` returns is the repository
// folder itself; the hub is given its parent.

#include "TessaroAudio/ASR/Parakeet/AsrTypes.h"
#include "TessaroAudio/ModelNames/Repo.h"
#include "TessaroAudio/Shared/Download/DownloadProgress.h"
#include "platform/core/Cancellation.h"
#include "platform/ml/Model.h"
#include "platform/ml/ModelConfiguration.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace tessaro {

struct ParakeetLanguageModelConfig {
  int64_t blankId = 0;            // handed to the decoder, copied into the bundle
  Repo repo = Repo::parakeetJa;   // its folder name names the cache folder
  std::string displayName;        // "Loading <displayName> models from: …"
  std::string loggerCategory;
  std::string preprocessorFile;
  std::string encoderFile;        // the int8 one where the repository holds two
  std::string decoderFile;
  std::string vocabularyFile;     // JSON, inside the model folder
  std::optional<std::string> jointFile;  // absent: no separate joint
  bool supportsInt8Encoder = false;      // encoderFile (int8) or fp32EncoderFile to choose from
  std::optional<std::string> fp32EncoderFile;
};

struct ParakeetLanguageModels {
  using ModelPointer = std::shared_ptr<platform::ml::Model>;

  ModelPointer preprocessor;
  ModelPointer encoder;  // the one chosen at load time
  ModelPointer decoder;
  ModelPointer joint;    // null when the configuration names no joint
  platform::ml::ModelConfiguration configuration;
  TokenVocabulary vocabulary;
  int64_t blankId = 0;

  // The repository's folder in the models directory.
  static std::filesystem::path defaultCacheDirectory(const ParakeetLanguageModelConfig& config);
  // CPU and neural engine, low-precision accumulation on the GPU allowed.
  static platform::ml::ModelConfiguration defaultConfiguration();

  // Whether every file the bundle needs is in `folder`; with two encoders
  // on offer either one counts. Never throws.
  static bool modelsExist(const ParakeetLanguageModelConfig& config, const std::filesystem::path& folder);

  // Makes sure the model files are in `folder` (default: the cache folder)
  // and returns it. A complete folder is returned at once without network
  // use unless `force`, which deletes it first (a failure to delete is
  // thrown). Throws the hub's errors after its recovery.
  static std::filesystem::path download(const ParakeetLanguageModelConfig& config,
                                        const std::optional<std::filesystem::path>& folder = std::nullopt,
                                        bool useInt8Encoder = true, bool downloadBothEncoders = false,
                                        bool force = false, const DownloadProgressHandler& progressHandler = {},
                                        const platform::CancellationToken& cancellation = {});

  // Loads the models (one encoder) and the vocabulary of `folder`. Throws the
  // hub's errors, AsrModelsError.loadingFailed for missing models or an
  // unreadable vocabulary, AsrModelsError.modelNotFound ("vocab.json") for a
  // missing vocabulary file.
  static ParakeetLanguageModels load(const ParakeetLanguageModelConfig& config, const std::filesystem::path& folder,
                                     bool useInt8Encoder = true,
                                     const std::optional<platform::ml::ModelConfiguration>& configuration = std::nullopt,
                                     const DownloadProgressHandler& progressHandler = {},
                                     const platform::CancellationToken& cancellation = {});

  // download (one encoder, no force), then load from the folder it returned.
  static ParakeetLanguageModels downloadAndLoad(
      const ParakeetLanguageModelConfig& config, const std::optional<std::filesystem::path>& folder = std::nullopt,
      bool useInt8Encoder = true, const std::optional<platform::ml::ModelConfiguration>& configuration = std::nullopt,
      const DownloadProgressHandler& progressHandler = {}, const platform::CancellationToken& cancellation = {});

  // The vocabulary file of `folder`: a JSON array of strings (ids 0…n−1) or
  // an object of strings keyed by decimal ids (other keys skipped).
  static TokenVocabulary loadVocabulary(const ParakeetLanguageModelConfig& config, const std::filesystem::path& folder);
};

}  // namespace tessaro

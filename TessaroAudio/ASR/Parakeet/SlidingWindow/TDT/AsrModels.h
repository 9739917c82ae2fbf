#pragma once
// One loaded Parakeet transducer model set (preprocessor, encoder, decoder,
// joint network, an optional CTC head, the vocabulary, the generation and the
// configuration it was loaded with), and the operations that put a set on
// disk, check it and load it.
//
// An AsrModels is immutable: copies share the loaded models and the
// vocabulary, so every chunk worker can hold the same set.
//
// Folder rule: a version's files live in the folder named by its repository
// inside the PARENT of the folder a caller passes (modelFolder()); for the
// default folders that is the given folder itself.
//
// The static operations block the calling thread (call them from a worker
// thread, never the main loop); they stop promptly when `cancellation` fires.

#include "TessaroAudio/ASR/Parakeet/AsrTypes.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/AsrModelVersion.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/AsrModelsError.h"
#include "TessaroAudio/ModelNames/ModelFileSet.h"
#include "TessaroAudio/ModelNames/ParakeetEncoderPrecision.h"
#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/Shared/Download/DownloadProgress.h"
#include "platform/core/Environment.h"
#include "platform/core/Cancellation.h"
#include "platform/ml/Model.h"
#include "platform/ml/ModelConfiguration.h"

#include <filesystem>
#include <memory>
#include <optional>

namespace tessaro {

class AsrModels {
public:
  using ModelPointer = std::shared_ptr<platform::ml::Model>;

  // Stores the fields as given. `preprocessor`, `decoder` and `joint` must be
  // loaded models (std::invalid_argument otherwise); `encoder` and `ctcHead`
  // may be null.
  AsrModels(ModelPointer encoder, ModelPointer preprocessor, ModelPointer decoder, ModelPointer joint,
            ModelPointer ctcHead, platform::ml::ModelConfiguration configuration, TokenVocabulary vocabulary,
            AsrModelVersion version);

  // Null for a fused set (and for a set made without one).
  const ModelPointer& encoder() const { return encoder_; }
  const ModelPointer& preprocessor() const { return preprocessor_; }
  const ModelPointer& decoder() const { return decoder_; }
  const ModelPointer& joint() const { return joint_; }
  // Null unless a tdtCtc110m load found one.
  const ModelPointer& ctcHead() const { return ctcHead_; }
  const platform::ml::ModelConfiguration& configuration() const { return configuration_; }
  const TokenVocabulary& vocabulary() const { return *vocabulary_; }
  // The same vocabulary, shared with every copy of the set.
  const std::shared_ptr<const TokenVocabulary>& sharedVocabulary() const { return vocabulary_; }
  AsrModelVersion version() const { return version_; }

  // True when the version has a separate encoder (all but tdtCtc110m).
  bool usesSplitFrontend() const { return !hasFusedEncoder(version_); }

  // The files of the v2 set.
  static const ModelFileSet& requiredModelNames();

  // The version's model folder in the models directory.
  static std::filesystem::path defaultCacheDirectory(AsrModelVersion version);

  // Where the version's files live for a folder a caller passes:
  // folder.parent_path() / the repository's folder name.
  static std::filesystem::path modelFolder(const std::filesystem::path& folder, AsrModelVersion version);

  // cpuOnly when `environment` has a variable "CI" (any value, also empty),
  // cpuAndNeuralEngine otherwise; low-precision GPU accumulation = enableFP16.
  static platform::ml::ModelConfiguration optimizedConfiguration(
      bool enableFP16 = true, const platform::Environment& environment = platform::ProcessEnvironment::shared());

  // New options with no output backings.
  static platform::ml::PredictionOptions optimizedPredictionOptions();

  // --- On disk: presence, validity, download, vocabulary ---

  // Puts every model file of the version and its vocabulary in the model
  // folder and returns the target (`directory`, or the default folder). With
  // `force` the model folder is deleted first. Without it, a complete folder
  // is returned at once with no network use. Throws the hub's errors, the
  // file system's errors and those of the vocabulary fetch; files fetched
  // before a failure stay.
  static std::filesystem::path download(const std::optional<std::filesystem::path>& directory = std::nullopt,
                                        bool force = false, AsrModelVersion version = AsrModelVersion::v3,
                                        ParakeetEncoderPrecision encoderPrecision = ParakeetEncoderPrecision::int8,
                                        const DownloadProgressHandler& progressHandler = {},
                                        const platform::CancellationToken& cancellation = {});

  // Whether the version's model files and vocabulary exist in the model
  // folder of `folder`. No network; never throws.
  static bool modelsExist(const std::filesystem::path& folder, AsrModelVersion version,
                          ParakeetEncoderPrecision encoderPrecision);
  // The same with the version read from the path (see versionFromPath) and
  // precision int8.
  static bool modelsExist(const std::filesystem::path& folder);

  // The version whose folder marker occurs in the lower-cased path, tried in
  // the order tdtCtc110m, v2, v3, tdtJa; v3 when none occurs.
  static AsrModelVersion versionFromPath(const std::filesystem::path& folder);

  // Opens every model of the version's default folder on the CPU. Every
  // failure is logged and answered false; never throws, repairs nothing.
  static bool isModelValid(AsrModelVersion version,
                           ParakeetEncoderPrecision encoderPrecision = ParakeetEncoderPrecision::int8);

  // Fetches the vocabulary file into the model folder of `targetDir` when
  // nothing is at its path. Throws the address, fetch and write errors.
  static void ensureVocabularyDownloaded(AsrModelVersion version, ParakeetEncoderPrecision encoderPrecision,
                                         const std::filesystem::path& targetDir,
                                         const platform::CancellationToken& cancellation = {});

  // Reads the version's vocabulary from the model folder of `folder`: a JSON
  // array of strings (ids 0…n-1) or an object of strings keyed by decimal ids
  // (other keys skipped). Throws modelNotFound for a missing file,
  // loadingFailed("Vocabulary file has unexpected format") for elements that
  // are not strings, loadingFailed("Vocabulary parsing failed") otherwise.
  static TokenVocabulary loadVocabulary(const std::filesystem::path& folder, AsrModelVersion version);

  // --- Loading ---

  // Loads the version's models from the model folder of `directory` through
  // the model hub, which fetches what is missing and, when a load fails for a
  // reason a new download can fix, deletes the repository folder, fetches it
  // again and loads once more. The preprocessor beside a separate encoder runs
  // on cpuOnly, the encoder on `encoderComputeUnits` (else the
  // configuration's), the rest on the configuration's units; the
  // configuration defaults to cpuAndNeuralEngine with low-precision GPU
  // accumulation. tdtCtc110m also looks for the optional CTC head, whose
  // absence or failure is only logged. Throws the hub's errors unchanged,
  // AsrModelsError.loadingFailed for a model missing from a hub result, and
  // the vocabulary reader's errors.
  static AsrModels load(const std::filesystem::path& directory,
                        const std::optional<platform::ml::ModelConfiguration>& configuration = std::nullopt,
                        AsrModelVersion version = AsrModelVersion::v3,
                        ParakeetEncoderPrecision encoderPrecision = ParakeetEncoderPrecision::int8,
                        std::optional<platform::ml::ComputeUnits> encoderComputeUnits = std::nullopt,
                        const DownloadProgressHandler& progressHandler = {},
                        const platform::CancellationToken& cancellation = {});

  // load() from the version's default folder with precision int8.
  static AsrModels loadFromCache(const std::optional<platform::ml::ModelConfiguration>& configuration = std::nullopt,
                                 AsrModelVersion version = AsrModelVersion::v3,
                                 std::optional<platform::ml::ComputeUnits> encoderComputeUnits = std::nullopt,
                                 const DownloadProgressHandler& progressHandler = {},
                                 const platform::CancellationToken& cancellation = {});

  // load() of v3 with precision int8 from `directory`, or from the default v3 folder.
  static AsrModels loadWithAutoRecovery(
      const std::optional<std::filesystem::path>& directory = std::nullopt,
      const std::optional<platform::ml::ModelConfiguration>& configuration = std::nullopt,
      std::optional<platform::ml::ComputeUnits> encoderComputeUnits = std::nullopt,
      const DownloadProgressHandler& progressHandler = {}, const platform::CancellationToken& cancellation = {});

  // download() without force, then load() from the folder it returned.
  static AsrModels downloadAndLoad(const std::optional<std::filesystem::path>& directory = std::nullopt,
                                   const std::optional<platform::ml::ModelConfiguration>& configuration = std::nullopt,
                                   AsrModelVersion version = AsrModelVersion::v3,
                                   ParakeetEncoderPrecision encoderPrecision = ParakeetEncoderPrecision::int8,
                                   std::optional<platform::ml::ComputeUnits> encoderComputeUnits = std::nullopt,
                                   const DownloadProgressHandler& progressHandler = {},
                                   const platform::CancellationToken& cancellation = {});

  // The logger of these operations, category "AsrModels".
  static const AppLogger& logger();

private:
  ModelPointer encoder_;
  ModelPointer preprocessor_;
  ModelPointer decoder_;
  ModelPointer joint_;
  ModelPointer ctcHead_;
  platform::ml::ModelConfiguration configuration_;
  std::shared_ptr<const TokenVocabulary> vocabulary_;
  AsrModelVersion version_;
};

}  // namespace tessaro

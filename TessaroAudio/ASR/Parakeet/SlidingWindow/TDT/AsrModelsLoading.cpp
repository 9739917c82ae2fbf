// Loading a Parakeet model set through the model hub, with the hub's
// recovery, per-model compute units and the optional CTC head.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/AsrModels.h"
#include "TessaroAudio/ModelNames/AsrModelNames.h"
#include "TessaroAudio/ModelNames/ModelNames.h"
#include "TessaroAudio/Shared/DefaultModelConfiguration.h"
#include "TessaroAudio/Shared/Download/DomainError.h"
#include "TessaroAudio/Shared/Download/DownloadConfig.h"
#include "TessaroAudio/Shared/Download/ModelCache.h"
#include "TessaroAudio/Shared/Download/ModelHub.h"
#include "TessaroAudio/Shared/Download/RepositoryLock.h"
#include "TessaroAudio/Shared/ModelsDirectory.h"

#include <string>
#include <vector>

namespace tessaro {

namespace fs = std::filesystem;
using platform::ml::ComputeUnits;
using ModelPointer = AsrModels::ModelPointer;

namespace {

// Pairs a model file with the compute units it is loaded with, so the preprocessor and the encoder
// can use different units in one load.
struct ModelSpec {
  std::string fileName;
  ComputeUnits computeUnits;
};

// Name of the compute units, used only in log lines; a value outside the four known cases prints
// its integer, so a cast value 7 gives "unknown(7)".
std::string unitsName(ComputeUnits units) {
  switch (units) {
    case ComputeUnits::cpuOnly: return "cpuOnly";
    case ComputeUnits::cpuAndGPU: return "cpuAndGPU";
    case ComputeUnits::all: return "all";
    case ComputeUnits::cpuAndNeuralEngine: return "cpuAndNeuralEngine";
  }
  return "unknown(" + std::to_string(static_cast<int>(units)) + ")";
}

// One hub call for one model of the version's repository; null when the
// result lacks it.
ModelPointer loadOne(AsrModelVersion version, const std::string& fileName, ComputeUnits units,
                     const fs::path& parent, const std::optional<std::string>& variant,
                     const DownloadProgressHandler& progressHandler, const platform::CancellationToken& cancellation) {
  // The hub is asked for a one-element file list, so each model gets its own call and its own
  // compute units, all from the repository that the version selects.
  auto models = ModelHub::loadModels(AsrModelFiles::repository(version), {fileName}, parent, units, variant,
                                     DownloadConfig::defaultConfig(), progressHandler, cancellation);
  // The result map is keyed by file name. A missing entry becomes null so that the caller decides
  // whether that model is required.
  auto found = models.find(fileName);
  return found == models.end() ? nullptr : found->second;
}

// The CTC head published beside the CTC keyword models. Their folder belongs
// to those models, so a head that cannot be fetched or opened never deletes
// it: unlike a hub load, nothing here purges and fetches again.
ModelPointer fetchCtcHead(const fs::path& parent, ComputeUnits units, const DownloadProgressHandler& progressHandler,
                          const platform::CancellationToken& cancellation) {
  // The head lives in the CTC keyword repository's folder. All paths here are built from that
  // repository, not from the TDT version being loaded.
  const Repo repo = Repo::parakeetCtc110m;
  const fs::path folder = parent / std::string(folderName(repo));
  const std::string head(ModelNames::ASR::ctcHeadFile);
  // The keyword models may be loading the same folder right now.
  const RepositoryLock lock(folder, cancellation);
  // The completeness check covers every required file of the repository plus the head. A download
  // therefore runs when any of those files is incomplete, not only when the head is.
  ModelFileSet needed = ModelNames::getRequiredModelNames(repo);
  needed.insert(head);
  if (!ModelCache::incompleteFiles(folder, needed).empty())
    ModelHub::download(repo, parent, std::nullopt, {head}, DownloadConfig::defaultConfig(), progressHandler,
                       std::nullopt, cancellation);
  // The compiled layout is checked before the model is opened. Anything thrown here or by the
  // download goes to loadCtcHead, which turns it into a null head.
  ModelCache::validateCompiledModelLayout(folder / head, head);
  auto configuration = MLModelConfigurationUtils::defaultConfiguration(units);
  return platform::ml::Model::load(folder / head, configuration);
}

// Tries a head already in the tdtCtc110m folder first, then the CTC repository. Each failure logs
// a warning, and the last one returns null, so a missing head never fails the whole load.
ModelPointer loadCtcHead(const fs::path& parent, ComputeUnits units, const DownloadProgressHandler& progressHandler,
                         const platform::CancellationToken& cancellation) {
  const AppLogger& logger = AsrModels::logger();
  const fs::path local =
      parent / std::string(folderName(Repo::parakeetTdtCtc110m)) / std::string(ModelNames::ASR::ctcHeadFile);
  // The error_code overload makes a filesystem error read as "absent" instead of throwing. That
  // case falls through to the fetch.
  std::error_code error;
  if (fs::exists(local, error)) {
    try {
      platform::ml::ModelConfiguration configuration;
      configuration.computeUnits = units;
      auto model = platform::ml::Model::load(local, configuration);
      logger.info("[Beta] Loaded CTC head model from local directory");
      return model;
    } catch (...) {
      logger.warning("CTC head model found but failed to load: " + local.string());
    }
  }
  try {
    auto model = fetchCtcHead(parent, units, progressHandler, cancellation);
    logger.info("[Beta] Loaded CTC head model from HF repo");
    return model;
  } catch (...) {
    logger.warning("CTC head model not available: " + describe(std::current_exception()));
    return nullptr;
  }
}

}  // namespace

// Loads the front end, then the decoder, then the joint, then the optional CTC head, then the
// vocabulary. A required model that comes back null throws AsrModelsError::loadingFailed at once,
// so later models are never requested.
AsrModels AsrModels::load(const fs::path& directory, const std::optional<platform::ml::ModelConfiguration>& configuration,
                          AsrModelVersion version, ParakeetEncoderPrecision encoderPrecision,
                          std::optional<ComputeUnits> encoderComputeUnits,
                          const DownloadProgressHandler& progressHandler,
                          const platform::CancellationToken& cancellation) {
  logger().info("Loading ASR models from: " + directory.string());
  // Without a configuration, the default for cpuAndNeuralEngine is used. Its compute units apply
  // to every model except a split front end's preprocessor, and the encoder when
  // encoderComputeUnits is given.
  const platform::ml::ModelConfiguration settled =
      configuration.value_or(MLModelConfigurationUtils::defaultConfiguration(ComputeUnits::cpuAndNeuralEngine));
  const ComputeUnits units = settled.computeUnits;
  // The hub and the CTC paths take the parent of the version's model folder and build their own
  // repository folders beneath it.
  const fs::path parent = modelFolder(directory, version).parent_path();
  std::optional<std::string> variant;
  // The variant stays empty unless the version and precision name one; it is passed to every hub
  // call.
  if (auto value = AsrModelFiles::variant(version, encoderPrecision)) variant = std::string(*value);

  std::vector<ModelSpec> frontEnd;
  const auto encoderFile = AsrModelFiles::encoder(version, encoderPrecision);
  // A version with a separate encoder file has a split front end: the preprocessor always runs on
  // the CPU, and the encoder runs on encoderComputeUnits or the settled units. Otherwise the
  // preprocessor alone uses the settled units.
  if (encoderFile) {
    frontEnd.push_back({std::string(AsrModelFiles::preprocessor(version)), ComputeUnits::cpuOnly});
    frontEnd.push_back({std::string(*encoderFile), encoderComputeUnits.value_or(units)});
  } else {
    frontEnd.push_back({std::string(AsrModelFiles::preprocessor(version)), units});
  }

  ModelPointer preprocessor;
  ModelPointer encoder;
  for (const auto& spec : frontEnd) {
    auto model = loadOne(version, spec.fileName, spec.computeUnits, parent, variant, progressHandler, cancellation);
    // A missing model is skipped here; the checks after the loop decide whether that is fatal.
    if (!model) continue;
    logger().info("Loaded " + spec.fileName + " with compute units: " + unitsName(spec.computeUnits));
    (spec.fileName == frontEnd.front().fileName ? preprocessor : encoder) = std::move(model);
  }
  if (!preprocessor) throw AsrModelsError::loadingFailed("Failed to load preprocessor model");
  // The encoder is required only for a split front end. Without one, the encoder passed to the
  // constructor stays null.
  if (encoderFile && !encoder)
    throw AsrModelsError::loadingFailed("Failed to load encoder model (required for split frontend)");

  const std::string decoderFile(AsrModelFiles::decoder(version));
  ModelPointer decoder = loadOne(version, decoderFile, units, parent, variant, progressHandler, cancellation);
  if (!decoder) throw AsrModelsError::loadingFailed("Failed to load decoder model");

  const std::string jointFile(AsrModelFiles::joint(version));
  ModelPointer joint = loadOne(version, jointFile, units, parent, variant, progressHandler, cancellation);
  // For v3 the message adds advice to delete the models directory.
  if (!joint)
    throw AsrModelsError::loadingFailed(
        "Failed to load joint model " + jointFile +
        (version == AsrModelVersion::v3 ? " (required for v3; delete the models directory to force a fresh download)"
                                        : ""));
  logger().info("Loaded " + jointFile);

  ModelPointer ctcHead;
  // Only tdtCtc110m gets a CTC head. For every other version it stays null, and a failed head load
  // also leaves it null.
  if (version == AsrModelVersion::tdtCtc110m) ctcHead = loadCtcHead(parent, units, progressHandler, cancellation);

  // The vocabulary is read last, from `directory` rather than `parent`. A missing or malformed
  // vocabulary therefore fails the load after all the models have been opened.
  TokenVocabulary vocabulary = loadVocabulary(directory, version);
  logger().info("Successfully loaded all ASR models with optimized compute units");
  return AsrModels(std::move(encoder), std::move(preprocessor), std::move(decoder), std::move(joint),
                   std::move(ctcHead), settled, std::move(vocabulary), version);
}

AsrModels AsrModels::loadFromCache(const std::optional<platform::ml::ModelConfiguration>& configuration,
                                   AsrModelVersion version, std::optional<ComputeUnits> encoderComputeUnits,
                                   const DownloadProgressHandler& progressHandler,
                                   const platform::CancellationToken& cancellation) {
  // Loads from the version's default cache directory, always with int8 encoder precision.
  return load(defaultCacheDirectory(version), configuration, version, ParakeetEncoderPrecision::int8,
              encoderComputeUnits, progressHandler, cancellation);
}

AsrModels AsrModels::loadWithAutoRecovery(const std::optional<fs::path>& directory,
                                          const std::optional<platform::ml::ModelConfiguration>& configuration,
                                          std::optional<ComputeUnits> encoderComputeUnits,
                                          const DownloadProgressHandler& progressHandler,
                                          const platform::CancellationToken& cancellation) {
  // Fixes the version to v3 and the precision to int8. Without a directory, the default models
  // directory for the v3 repository is used.
  const fs::path folder = directory.value_or(MLModelConfigurationUtils::defaultModelsDirectory(Repo::parakeetV3));
  return load(folder, configuration, AsrModelVersion::v3, ParakeetEncoderPrecision::int8, encoderComputeUnits,
              progressHandler, cancellation);
}

AsrModels AsrModels::downloadAndLoad(const std::optional<fs::path>& directory,
                                     const std::optional<platform::ml::ModelConfiguration>& configuration,
                                     AsrModelVersion version, ParakeetEncoderPrecision encoderPrecision,
                                     std::optional<ComputeUnits> encoderComputeUnits,
                                     const DownloadProgressHandler& progressHandler,
                                     const platform::CancellationToken& cancellation) {
  // Downloads first and then loads from the folder the download returns. The load still goes
  // through the hub for each model.
  const fs::path folder = download(directory, false, version, encoderPrecision, progressHandler, cancellation);
  return load(folder, configuration, version, encoderPrecision, encoderComputeUnits, progressHandler, cancellation);
}

}  // namespace tessaro

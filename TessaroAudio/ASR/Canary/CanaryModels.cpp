/*
 * Finds, downloads and loads the Canary model files. download() places them under a models root in
 * the application-support folder, or in the temporary folder when that path is empty, and skips
 * the fetch when every entry the precision requires is present. load() opens the preprocessor, the
 * precision's encoder and decoder, the projection and the vocabulary from that folder, each on its
 * chosen compute units. loadModel() prefers a compiled model; otherwise it compiles the package
 * into a temporary copy that is removed once loaded.
 */
#include "TessaroAudio/ASR/Canary/CanaryModels.h"

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "TessaroAudio/ModelNames/AsrModelNames.h"
#include "TessaroAudio/ModelNames/Repo.h"
#include "TessaroAudio/Shared/Download/DownloadConfig.h"
#include "TessaroAudio/Shared/Download/ModelHub.h"

#include <string>
#include <system_error>
#include <vector>

namespace tessaro {

namespace fs = std::filesystem;
namespace ml = platform::ml;

namespace {

constexpr Repo canaryRepo = Repo::canary1bV2;

// symlink_status does not follow links, so a dangling link still counts as present; any error
// counts as missing.
bool entryExists(const fs::path& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type() != fs::file_type::not_found && !error;
}

ml::ModelConfiguration configurationOn(ml::ComputeUnits units) {
  ml::ModelConfiguration configuration;
  configuration.computeUnits = units;
  return configuration;
}

}  // namespace

const AppLogger& CanaryModels::logger() {
  static const AppLogger instance("CanaryModels");
  return instance;
}

fs::path CanaryModels::modelsRootDirectory(const platform::Folders& folders) {
  const fs::path support = folders.applicationSupport();
  return (support.empty() ? folders.temporary() : support) / "TessaroAudio" / "Models";
}

// Only the names listed for the precision are checked, and only for existence, not content.
bool CanaryModels::modelsExist(const fs::path& folder, CanaryPrecision precision) {
  for (const auto& name : ModelNames::Canary::requiredModels(precision))
    if (!entryExists(folder / name)) return false;
  return true;
}

fs::path CanaryModels::download(CanaryPrecision precision, bool force, const DownloadProgressHandler& progressHandler,
                                const platform::CancellationToken& cancellation, const platform::Folders& folders) {
  const fs::path root = modelsRootDirectory(folders);
  const fs::path folder = root / std::string(folderName(canaryRepo));
  // The fetch is skipped only when it is not forced and every required entry exists.
  if (!force && modelsExist(folder, precision)) {
    logger().info("Canary models already present at: " + folder.string());
    return folder;
  }

  const std::string variant(rawValue(precision));
  logger().info("Downloading Canary models (" + variant + ") from HuggingFace...");
  if (!force) {
    ModelHub::download(canaryRepo, root, variant, {}, DownloadConfig::defaultConfig(), progressHandler, std::nullopt,
                       cancellation);
  } else {
    ModelHub::downloadReplacing(canaryRepo, root, variant, progressHandler, cancellation);
  }
  logger().info("Successfully downloaded Canary models");
  // The same repository folder under root that was checked above, however it was filled.
  return folder;
}

CanaryModels CanaryModels::downloadAndLoad(CanaryPrecision precision, const DownloadProgressHandler& progressHandler,
                                           const platform::CancellationToken& cancellation,
                                           const platform::Folders& folders) {
  return load(download(precision, false, progressHandler, cancellation, folders), precision);
}

CanaryModels::ModelPointer CanaryModels::loadModel(std::string_view name, const fs::path& folder,
                                                   const ml::ModelConfiguration& configuration) {
  // A compiled .mlmodelc is loaded directly and wins over a package of the same name.
  const fs::path compiled = folder / (std::string(name) + ".mlmodelc");
  if (entryExists(compiled)) return ml::Model::load(compiled, configuration);
  const fs::path package = folder / (std::string(name) + ".mlpackage");
  if (!entryExists(package)) throw ASRError::processingFailed("Canary model not found: " + std::string(name));

  // The compiled copy lives in a temporary folder of its own; the model has
  // taken what it needs once loaded, so the copy goes right away.
  const fs::path temporary = ml::Model::compileModel(package);
  // Holds a reference to the compiled path and deletes the copy when loadModel returns or throws,
  // which is after Model::load has run.
  struct Removal {
    const fs::path& compiled;
    ~Removal() {
      std::error_code ignored;
      fs::remove_all(compiled, ignored);
      // fs::remove deletes only an empty folder, so the parent goes only when nothing else is in
      // it.
      fs::remove(compiled.parent_path(), ignored);
    }
  } removal{temporary};
  return ml::Model::load(temporary, configuration);
}

CanaryModels CanaryModels::load(const fs::path& folder, CanaryPrecision precision) {
  // The preprocessor always runs on the CPU, the projection on CPU and neural engine, and the
  // encoder and decoder on the units the precision picks.
  const ml::ModelConfiguration preprocessorConfiguration = configurationOn(ml::ComputeUnits::cpuOnly);
  const ml::ModelConfiguration encoderDecoderConfiguration = configurationOn(computeUnits(precision));
  const ml::ModelConfiguration projectionConfiguration = configurationOn(ml::ComputeUnits::cpuAndNeuralEngine);

  CanaryModels models;
  models.preprocessor = loadModel(ModelNames::Canary::preprocessor, folder, preprocessorConfiguration);
  models.encoder = loadModel(encoderBaseName(precision), folder, encoderDecoderConfiguration);
  models.decoder = loadModel(decoderBaseName(precision), folder, encoderDecoderConfiguration);
  models.projection = loadModel(ModelNames::Canary::projection, folder, projectionConfiguration);
  // The vocabulary file is read from the same folder as the models.
  models.tokenizer = std::make_shared<const Tokenizer>(folder / std::string(ModelNames::Canary::vocabularyFile));
  logger().info("Loaded Canary (encoder/decoder: " + std::string(rawValue(precision)) + ")");
  return models;
}

}  // namespace tessaro

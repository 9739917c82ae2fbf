/*
 * Locates, fetches and loads the two voice-activity models. download picks the folder under the
 * models root and asks the fetcher for the repository only when force is set or a model file is
 * missing. load then reads each model with its own compute units through loadModel. loadModel
 * prefers a compiled model and otherwise compiles the package into a temporary copy.
 */
#include "TessaroAudio/VAD/FsmnVadModels.h"

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "TessaroAudio/ModelNames/Repo.h"
#include "TessaroAudio/ModelNames/VadModelNames.h"
#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/Shared/ModelsDirectory.h"

#include <system_error>

namespace tessaro {

namespace fs = std::filesystem;
namespace ml = platform::ml;

namespace {

const AppLogger& logger() {
  // Created on first use; a function-local static is initialized once, even when several threads
  // call at the same time.
  static const AppLogger instance("FsmnVadModels");
  return instance;
}

}  // namespace

fs::path FsmnVadModels::modelsRootDirectory() { return MLModelConfigurationUtils::defaultModelsDirectory(); }

bool FsmnVadModels::modelsExist(const fs::path& folder) {
  return fs::exists(folder / ModelNames::FsmnVad::preprocessorFile) &&
         fs::exists(folder / ModelNames::FsmnVad::scorerFile);
}

fs::path FsmnVadModels::download(bool force, const DownloadProgressHandler& progressHandler,
                                 ModelRepositoryFetcher& fetcher, const fs::path& modelsRoot) {
  const fs::path folder = modelsRoot / std::string(folderName(Repo::fsmnVad));
  if (force) {
    std::error_code ignored;
    // Removing the whole folder makes the fetch below start from nothing. A failure to remove it
    // only leaves the old files in place.
    fs::remove_all(folder, ignored);
  } else if (modelsExist(folder)) {
    logger().info("FSMN-VAD models already present at: " + folder.string());
    return folder;
  }
  logger().info("Downloading FSMN-VAD models from HuggingFace...");
  // The returned folder is not checked afterwards. A fetch that leaves a model out surfaces in
  // load as the not-found error.
  fetcher.ensureRepository(Repo::fsmnVad, modelsRoot, progressHandler);
  return folder;
}

FsmnVadModels FsmnVadModels::load(const fs::path& folder) {
  ml::ModelConfiguration processorOnly;
  processorOnly.computeUnits = ml::ComputeUnits::cpuOnly;
  ml::ModelConfiguration withNeuralEngine;
  withNeuralEngine.computeUnits = ml::ComputeUnits::cpuAndNeuralEngine;

  FsmnVadModels models;
  // The preprocessor runs on the processor only, while the scorer may also use the neural engine.
  models.preprocessor = loadModel(std::string(ModelNames::FsmnVad::preprocessor), folder, processorOnly);
  models.scorer = loadModel(std::string(ModelNames::FsmnVad::scorer), folder, withNeuralEngine);
  logger().info("Loaded FSMN-VAD models");
  return models;
}

FsmnVadModels FsmnVadModels::downloadAndLoad(const DownloadProgressHandler& progressHandler,
                                             ModelRepositoryFetcher& fetcher) {
  return load(download(false, progressHandler, fetcher));
}

std::shared_ptr<const ml::Model> FsmnVadModels::loadModel(const std::string& name, const fs::path& folder,
                                                          const ml::ModelConfiguration& configuration) {
  const fs::path compiled = folder / (name + ".mlmodelc");
  // An existing compiled model is loaded in place and kept.
  if (fs::exists(compiled)) return ml::Model::load(compiled, configuration);
  const fs::path package = folder / (name + ".mlpackage");
  if (fs::exists(package)) {
    // Compiled for this load alone into a fresh temporary folder. Backends
    // take what they need from the folder while they load, so the copy goes
    // as soon as the load has ended, whether or not it succeeded.
    const fs::path compiledCopy = ml::Model::compileModel(package);
    struct Removal {
      const fs::path& compiled;
      ~Removal() {
        std::error_code ignored;
        fs::remove_all(compiled, ignored);
        fs::remove(compiled.parent_path(), ignored);  // the folder made for it, once empty
      }
    } removal{compiledCopy};
    return ml::Model::load(compiledCopy, configuration);
  }
  throw ASRError::processingFailed("FSMN-VAD model not found: " + name);
}

}  // namespace tessaro

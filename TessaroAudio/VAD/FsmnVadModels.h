#pragma once
// The pair of compiled models behind the FSMN voice-activity detector: a
// feature preprocessor (run on the processor only) and a scorer (processor
// and neural engine), kept in "<models root>/fsmn-vad" as
// "FsmnVadPreprocessor.mlmodelc" and "FsmnVad.mlmodelc".

#include <filesystem>
#include <memory>

#include "TessaroAudio/Shared/Download/DownloadProgress.h"
#include "TessaroAudio/VAD/ModelRepositoryFetcher.h"
#include "platform/ml/Model.h"
#include "platform/ml/ModelConfiguration.h"

namespace tessaro {

struct FsmnVadModels {
  std::shared_ptr<const platform::ml::Model> preprocessor;
  std::shared_ptr<const platform::ml::Model> scorer;

  // download(false, …) and then load() on the folder it returns.
  static FsmnVadModels downloadAndLoad(const DownloadProgressHandler& progressHandler = {},
                                       ModelRepositoryFetcher& fetcher = HubRepositoryFetcher::shared());

  // The model folder below the models root. With `force` the folder is removed
  // first (a failure to remove it is ignored). A folder holding both models is
  // returned without any network use; otherwise the repository is fetched.
  // Fetch errors pass through unchanged.
  static std::filesystem::path download(bool force, const DownloadProgressHandler& progressHandler = {},
                                        ModelRepositoryFetcher& fetcher = HubRepositoryFetcher::shared(),
                                        const std::filesystem::path& modelsRoot = modelsRootDirectory());

  // Loads the preprocessor and then the scorer from `folder`. A missing model
  // throws ASRError::processingFailed ("FSMN-VAD model not found: <name>");
  // runtime errors pass through.
  static FsmnVadModels load(const std::filesystem::path& folder);

  // Both compiled models are in `folder`.
  static bool modelsExist(const std::filesystem::path& folder);

  // "<application support>/TessaroAudio/Models".
  static std::filesystem::path modelsRootDirectory();

private:
  // name.mlmodelc, else name.mlpackage compiled for this load.
  static std::shared_ptr<const platform::ml::Model> loadModel(const std::string& name, const std::filesystem::path& folder,
                                                              const platform::ml::ModelConfiguration& configuration);
};

}  // namespace tessaro

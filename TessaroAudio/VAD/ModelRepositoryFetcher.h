#pragma once
// "Make sure this repository's files are present": what the voice-activity
// model loaders ask of the download layer. The hub's implementation fetches
// what is missing; tests substitute their own.

#include <filesystem>

#include "TessaroAudio/ModelNames/Repo.h"
#include "TessaroAudio/Shared/Download/DownloadProgress.h"

namespace tessaro {

class ModelRepositoryFetcher {
public:
  virtual ~ModelRepositoryFetcher() = default;
  // Makes sure the files `repo` needs are in modelsRoot/folderName(repo),
  // fetching what is missing; blocks until done. Throws the download layer's
  // errors.
  virtual void ensureRepository(Repo repo, const std::filesystem::path& modelsRoot,
                                const DownloadProgressHandler& progressHandler) = 0;
};

// Over the model hub: its repository download with no variant, no further
// files and the default download configuration.
class HubRepositoryFetcher final : public ModelRepositoryFetcher {
public:
  void ensureRepository(Repo repo, const std::filesystem::path& modelsRoot,
                        const DownloadProgressHandler& progressHandler) override;

  // One per process.
  static HubRepositoryFetcher& shared();
};

}  // namespace tessaro

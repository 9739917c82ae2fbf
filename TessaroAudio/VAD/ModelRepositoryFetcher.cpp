/*
 * Forwards the fetch contract to the model hub's repository download and hands out one shared
 * instance.
 */
#include "TessaroAudio/VAD/ModelRepositoryFetcher.h"

#include "TessaroAudio/Shared/Download/DownloadConfig.h"
#include "TessaroAudio/Shared/Download/ModelHub.h"

namespace tessaro {

void HubRepositoryFetcher::ensureRepository(Repo repo, const std::filesystem::path& modelsRoot,
                                            const DownloadProgressHandler& progressHandler) {
  ModelHub::download(repo, modelsRoot, std::nullopt, {}, DownloadConfig::defaultConfig(), progressHandler);
}

HubRepositoryFetcher& HubRepositoryFetcher::shared() {
  // Constructed on the first call; every later call returns the same object.
  static HubRepositoryFetcher fetcher;
  return fetcher;
}

}  // namespace tessaro

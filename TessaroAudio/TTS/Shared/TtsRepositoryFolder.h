#pragma once
// The steps every voice's downloader takes with its repository folder below
// the synthesis models root: which root, whether the folder holds every file
// the voice needs, and fetching the repository from the model hub when it
// does not. Each voice keeps its own file list, log lines and error type.

#include "TessaroAudio/ModelNames/ModelFileSet.h"
#include "TessaroAudio/ModelNames/Repo.h"
#include "TessaroAudio/Shared/Download/DownloadConfig.h"
#include "TessaroAudio/Shared/Download/DownloadProgress.h"
#include "TessaroAudio/Shared/Download/ModelHub.h"

#include <exception>
#include <filesystem>
#include <optional>
#include <string>

namespace tessaro::TtsRepositoryFolder {

// `directory` when given, else defaultCacheRoot() (created when missing;
// throws the file system's error when that fails).
std::filesystem::path modelsRoot(const std::optional<std::filesystem::path>& directory);

// Whether every one of `names` exists below `folder`. A link counts by what it
// points to (a dangling one is missing); an entry that cannot be checked
// counts as missing.
bool holdsAll(const std::filesystem::path& folder, const ModelFileSet& names);

// Fetches `repo` (only `variant`'s files when given) into
// root/folderName(repo), keeping the files already there. `Error` offers
// downloadFailed(text): any failure is thrown as that, with what it said.
template <typename Error>
void download(Repo repo, const std::filesystem::path& root, const std::optional<std::string>& variant,
              const DownloadProgressHandler& progressHandler) {
  try {
    ModelHub::download(repo, root, variant, {}, DownloadConfig::defaultConfig(), progressHandler);
  } catch (const std::exception& failure) {
    throw Error::downloadFailed(failure.what());
  }
}

}  // namespace tessaro::TtsRepositoryFolder

#pragma once
// The speech package's gateway to the model hub: fetches the model set of a
// repository (listing, resumable transfers, checks), a sub-folder with several
// files in flight, one file into memory; loads models with the package's
// recovery policy; clears caches; holds the offline switch.
//
// Every operation blocks the calling thread (call from a worker thread, never
// the main loop) and stops promptly when `cancellation` is cancelled.

#include "TessaroAudio/ModelNames/ModelFileSet.h"
#include "TessaroAudio/ModelNames/Repo.h"
#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/Shared/Download/DownloadConfig.h"
#include "TessaroAudio/Shared/Download/DownloadProgress.h"
#include "TessaroAudio/Shared/Download/HFTreeLister.h"
#include "platform/http/HttpClient.h"
#include "platform/ml/Model.h"
#include "platform/ml/ModelConfiguration.h"

#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaro::ModelHub {

// The same flag as HFClient::offlineMode: when on, nothing touches the network
// and failed loads are not repaired by downloading again.
bool offlineMode();
void setOfflineMode(bool on);

const AppLogger& logger();
platform::HttpClient& session();

// Fetches what `repo` needs (its required names and `additionalModelNames`)
// into directory/folderName(repo), one file after another, resuming partial
// files; reports the first half (0…0.5) of the caller's progress. Files
// already present are kept. Throws DownloadError (networkDisabled, the
// listing's and the transfers' errors, modelNotFound when a required name is
// still missing) or the file system's error. A listed path that would leave
// the repository folder ("..", absolute, through a symbolic link) is refused
// with DownloadError::invalidArtifact.
void download(Repo repo, const std::filesystem::path& directory, const std::optional<std::string>& variant,
              const ModelFileSet& additionalModelNames, const DownloadConfig& config,
              const DownloadProgressHandler& progressHandler,
              const std::optional<platform::HttpConfiguration>& configuration = std::nullopt,
              const platform::CancellationToken& cancellation = {});

// Like download, but every file is fetched again: into a fresh folder beside
// `directory` (same file system), whose entries then replace those of the
// same name in directory/folderName(repo), an old entry moved aside first and
// back if the new one cannot take its place. A failed or cancelled fetch
// leaves the repository folder as it was; entries the hub does not bring are
// kept. Throws what download throws, or the file system's error.
void downloadReplacing(Repo repo, const std::filesystem::path& directory, const std::optional<std::string>& variant,
                       const DownloadProgressHandler& progressHandler,
                       const platform::CancellationToken& cancellation = {});

// Fetches every file below `subdirectory` of the hub repository into
// target/<full repository path>, up to maxConcurrentFiles at once; `shouldSkip`
// (optional) leaves out paths. Progress 0…1. The first failure cancels the
// other transfers and is thrown once they have ended.
void downloadSubdirectory(Repo repo, const std::string& subdirectory, const std::filesystem::path& target,
                          const DownloadConfig& config, const DownloadProgressHandler& progressHandler,
                          const std::function<bool(const std::string& path)>& shouldSkip = {},
                          const std::optional<platform::HttpConfiguration>& configuration = std::nullopt,
                          const platform::CancellationToken& cancellation = {});

// One small file in memory, with retries ("Retry-After" honoured up to 30 s).
std::string fetchFile(const std::string& url, const std::string& description, int maxAttempts, double minBackoff,
                      const platform::CancellationToken& cancellation = {});

// One request with the bearer token (for the hub's own origin only); the
// response is returned whatever its status.
platform::HttpClient::Loaded fetchWithAuth(const std::string& url, const platform::CancellationToken& cancellation = {});

// Which listing entries a model-set download descends into and keeps.
// `patterns`: one per required name, (subPath + "/")? + name + "/".
HFTreeLister::IncludePredicate repoIncludeRule(const std::optional<std::string>& subPath,
                                               std::vector<std::string> patterns);

// The local path of a listed file inside the repository folder; throws
// DownloadError::invalidArtifact when it would leave it.
std::filesystem::path safeDestination(const std::filesystem::path& root, const std::string& relativePath,
                                      const std::string& listedPath);

// False for failures a fresh download cannot repair (the runtime refusing to
// run a verified model, an unknown backend, lack of memory or disk space,
// denied permissions, a hub that does not have the files): recovery then keeps
// the cache instead of deleting and fetching it again.
bool downloadCanFix(std::exception_ptr error);

namespace detail {
void runWithRecovery(Repo repo, const std::filesystem::path& directory, const ModelFileSet& requiredFiles,
                     const std::optional<std::string>& variant, const DownloadConfig& config,
                     const DownloadProgressHandler& progressHandler, const std::function<void()>& load,
                     const platform::CancellationToken& cancellation);
}

// Makes sure `requiredFiles` are complete in directory/folderName(repo)
// (downloading what is missing or unfinished), then runs `load`. When that
// fails: offline, cancelled, a transient network error or an error a download
// cannot fix keep the cache and rethrow; any other error deletes the folder,
// downloads it again and runs `load` once more. A second failure is thrown
// after a size diagnosis in the log. Loads of one repository folder in this
// process run one at a time, so a second caller waits for the first download
// instead of starting its own. `load` must not start another load of the same
// repository.
template <typename T>
T loadWithRecovery(Repo repo, const std::filesystem::path& directory, const ModelFileSet& requiredFiles,
                   const std::optional<std::string>& variant, const DownloadConfig& config,
                   const DownloadProgressHandler& progressHandler, const std::function<T()>& load,
                   const platform::CancellationToken& cancellation = {}) {
  std::optional<T> result;
  detail::runWithRecovery(repo, directory, requiredFiles, variant, config, progressHandler,
                          [&] { result.emplace(load()); }, cancellation);
  return std::move(*result);
}

using LoadedModels = std::map<std::string, std::shared_ptr<platform::ml::Model>>;

// Loads the compiled models `modelNames` (folders "<name>.mlmodelc" in the
// repository folder) with `computeUnits`, downloading what is missing, under
// the same recovery policy. Progress: 0.5 when the files are there, then
// 0.5 + 0.5·i/n before model i, then 1.0.
LoadedModels loadModels(Repo repo, const std::vector<std::string>& modelNames, const std::filesystem::path& directory,
                        platform::ml::ComputeUnits computeUnits, const std::optional<std::string>& variant,
                        const DownloadConfig& config, const DownloadProgressHandler& progressHandler,
                        const platform::CancellationToken& cancellation = {});

// Compares local sizes with the published ones and logs a verdict; changes
// nothing and never throws.
void logLoadFailureSizeDiagnosis(Repo repo, const std::filesystem::path& directory, const ModelFileSet& requiredFiles);

// Deletes directory/folderName(repo); failures are ignored.
void clearCache(Repo repo, const std::filesystem::path& directory);
// Deletes "TessaroAudio/Models" in the application-support folder and
// ".cache/tessaroaudio" in the home folder; failures are ignored.
void clearAllCaches();

}  // namespace tessaro::ModelHub

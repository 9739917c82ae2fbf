// The load side of the model hub: loading with recovery, the size diagnosis
// after a second failure, and the cache deletions.

#include "TessaroAudio/ModelNames/ModelNames.h"
#include "TessaroAudio/Shared/DoubleText.h"
#include "TessaroAudio/Shared/Download/DomainError.h"
#include "TessaroAudio/Shared/Download/DownloadError.h"
#include "TessaroAudio/Shared/Download/HFClient.h"
#include "TessaroAudio/Shared/Download/ModelCache.h"
#include "TessaroAudio/Shared/Download/ModelHub.h"
#include "TessaroAudio/Shared/Download/RepositoryLock.h"
#include "TessaroAudio/Shared/Download/RetryPolicy.h"
#include "TessaroAudio/Shared/SystemInfo.h"
#include "platform/core/Environment.h"
#include "platform/folders/Folders.h"
#include "platform/ml/MLError.h"

#include <chrono>
#include <new>
#include <system_error>

namespace tessaro::ModelHub {
namespace fs = std::filesystem;
namespace {

// ["a", "b"]
std::string nameList(const std::vector<std::string>& names) {
  // An empty list gives "[]".
  std::string text = "[";
  for (size_t i = 0; i < names.size(); ++i) text += (i ? ", \"" : "\"") + names[i] + "\"";
  return text + "]";
}

// How a failed first load is answered. `permanent` is the only class that
// deletes the cache.
enum class Recovery { offline, cancelled, transient, unfixable, permanent };

// The order decides the class. Offline mode wins over everything else, and a cancellation is
// recognised before the retryable check, so it is never treated as a transient failure.
Recovery classify(std::exception_ptr error) {
  if (offlineMode()) return Recovery::offline;
  if (RetryPolicy::isCancellation(error)) return Recovery::cancelled;
  if (RetryPolicy::isRetryable(error)) return Recovery::transient;
  if (!downloadCanFix(error)) return Recovery::unfixable;
  return Recovery::permanent;
}

// Logs and rethrows for every class but `permanent`.
void keepCacheUnlessPermanent(std::exception_ptr error) {
  // Described once, for whichever branch logs it.
  const std::string description = describe(error);
  // Every class but permanent rethrows the original exception. Returning normally tells the caller
  // to delete the cache and fetch again.
  switch (classify(error)) {
    case Recovery::offline:
      logger().warning("Offline mode: load failed and re-download blocked. " + description);
      std::rethrow_exception(error);
    case Recovery::cancelled:
      logger().info("Load cancelled; preserving model cache. " + description);
      std::rethrow_exception(error);
    case Recovery::transient:
      logger().warning("Load failed with transient network error; preserving model cache for resume. " + description);
      std::rethrow_exception(error);
    case Recovery::unfixable:
      logger().warning("Load failed with an error that downloading again cannot fix; preserving model cache. " +
                       description);
      std::rethrow_exception(error);
    case Recovery::permanent:
      logger().warning("First load failed: " + description);
      logger().info("Deleting cache and re-downloading\u2026");
      return;
  }
}

// Makes the required files complete in the repository folder.
void ensureCached(Repo repo, const fs::path& directory, const ModelFileSet& requiredFiles,
                  const std::optional<std::string>& variant, const DownloadConfig& config,
                  const DownloadProgressHandler& progressHandler, const platform::CancellationToken& cancellation) {
  const std::string folder(folderName(repo));
  const fs::path repoFolder = directory / folder;
  // Stricter than missingModels: a compiled model with a broken layout or ".partial" leftovers
  // also triggers a download.
  auto incomplete = ModelCache::incompleteFiles(repoFolder, requiredFiles);
  if (incomplete.empty()) {
    logger().info("Found " + folder + " locally, no download needed");
    return;
  }
  if (offlineMode()) {
    logger().error("Offline mode: required models missing or incomplete at " + repoFolder.string() + ": " +
                   nameList(incomplete));
    // When offline, incomplete files fail with the sorted list of their names.
    throw DownloadError::modelMissing(folder, incomplete);
  }
  logger().info("Models missing or incomplete in cache at " + repoFolder.string() + ": " + nameList(incomplete));
  ModelFileSet extra;
  auto own = ModelNames::getRequiredModelNames(repo, variant);
  // Only names outside the repository's own set are passed on as extras; download adds the own set
  // itself, so the union is fetched.
  for (const auto& name : requiredFiles)
    if (!own.count(name)) extra.insert(name);
  // No configuration is given, so the listing uses the shared session.
  download(repo, directory, variant, extra, config, progressHandler, std::nullopt, cancellation);
}

// One attempt of loadModels.
LoadedModels loadModelsOnce(Repo repo, const std::vector<std::string>& modelNames, const fs::path& directory,
                            platform::ml::ComputeUnits computeUnits, const std::optional<std::string>& variant,
                            const DownloadConfig& config, const DownloadProgressHandler& progressHandler,
                            const platform::CancellationToken& cancellation) {
  fs::create_directories(directory);
  const std::string folder(folderName(repo));
  const fs::path repoFolder = directory / folder;
  auto required = ModelNames::getRequiredModelNames(repo, variant);
  ModelFileSet extra;
  for (const auto& name : modelNames)
    if (!required.count(name)) extra.insert(name);
  ModelFileSet needed = required;
  needed.insert(extra.begin(), extra.end());
  // Checks existence only, so a present but broken model folder is not fetched here; the layout
  // check before each load throws for it instead.
  auto missing = ModelCache::missingModels(repoFolder, needed);
  if (missing.empty()) {
    logger().info("Found " + folder + " locally, no download needed");
    // Reports 0.5, where download's half of the progress would have ended.
    if (progressHandler) progressHandler({0.5, DownloadPhase::downloading(0, 0)});
  } else if (offlineMode()) {
    logger().error("Offline mode: required models missing at " + repoFolder.string() + ": " + nameList(missing));
    throw DownloadError::modelMissing(folder, missing);
  } else {
    logger().info("Models not found in cache at " + repoFolder.string());
    download(repo, directory, variant, extra, config, progressHandler, std::nullopt, cancellation);
  }

  platform::ml::ModelConfiguration configuration;
  configuration.computeUnits = computeUnits;
  configuration.allowLowPrecisionAccumulationOnGPU = true;
  LoadedModels models;
  const size_t count = modelNames.size();
  for (size_t i = 0; i < count; ++i) {
    // Cancellation is checked between models, not during one load.
    cancellation.throwIfCancelled();
    const auto& name = modelNames[i];
    ModelCache::validateCompiledModelLayout(repoFolder / name, name);
    if (progressHandler)
      progressHandler({0.5 + 0.5 * static_cast<double>(i) / static_cast<double>(count), DownloadPhase::compiling(name)});
    auto started = std::chrono::steady_clock::now();
    // A name listed twice is loaded twice, and the last load is kept.
    models[name] = platform::ml::Model::load(repoFolder / name, configuration);
    double milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    logger().info("Compiled model " + name + " in " + fixedText(milliseconds, 2) + " ms :: " + SystemInfo::summary());
  }
  if (progressHandler) progressHandler({1.0, DownloadPhase::compiling("")});
  return models;
}

}  // namespace

bool downloadCanFix(std::exception_ptr error) {
  try {
    // Rethrown only to dispatch on the exception's type. Catch clauses are tried in order, so the
    // first match decides.
    std::rethrow_exception(error);
  } catch (const platform::ml::MLError& ml) {
    // The files were verified and the runtime still refuses them.
    return ml.code() != platform::ml::MLError::Code::unsupportedBackend &&
           ml.code() != platform::ml::MLError::Code::loadFailed;
  } catch (const DownloadError& download) {
    // The hub itself lacks the files or answers with pages instead of them.
    switch (download.kind()) {
      case DownloadError::Kind::modelNotFound:
      case DownloadError::Kind::htmlErrorResponse:
      case DownloadError::Kind::invalidResponse:
      // Fetching again would meet the same answer from the hub.
      case DownloadError::Kind::downloadFailed: return false;
      default: return true;
    }
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::system_error& system) {
    // std::filesystem errors derive from std::system_error and land here. Codes are compared by
    // equivalence with the portable std::errc conditions.
    auto code = system.code();
    return code != std::errc::permission_denied && code != std::errc::operation_not_permitted &&
           code != std::errc::no_space_on_device && code != std::errc::read_only_file_system &&
           code != std::errc::too_many_files_open;
  } catch (...) {
    // Anything unrecognised is assumed fixable, which leads to deletion and a fresh download.
    return true;
  }
}

namespace detail {

void runWithRecovery(Repo repo, const fs::path& directory, const ModelFileSet& requiredFiles,
                     const std::optional<std::string>& variant, const DownloadConfig& config,
                     const DownloadProgressHandler& progressHandler, const std::function<void()>& load,
                     const platform::CancellationToken& cancellation) {
  SystemInfo::logOnce(logger());
  const fs::path repoFolder = directory / std::string(folderName(repo));
  // Held until return, across both loads and the re-download, so another caller for this folder
  // waits and then finds the files present.
  RepositoryLock lock(repoFolder, cancellation);
  // Outside the try, so a failure while fetching the first time propagates directly, without
  // classification or purge.
  ensureCached(repo, directory, requiredFiles, variant, config, progressHandler, cancellation);
  try {
    load();
    return;
  } catch (...) {
    // Returns only for a permanent failure; otherwise it rethrows.
    keepCacheUnlessPermanent(std::current_exception());
  }
  // A failed deletion is only logged, and the second ensureCached then works with whatever
  // remains.
  ModelCache::purgeCorruptedCache(repoFolder);
  ensureCached(repo, directory, requiredFiles, variant, config, progressHandler, cancellation);
  try {
    load();
  } catch (...) {
    auto second = std::current_exception();
    // No size diagnosis after a cancellation. The bare throw rethrows the second failure
    // unchanged.
    if (!RetryPolicy::isCancellation(second)) logLoadFailureSizeDiagnosis(repo, directory, requiredFiles);
    throw;
  }
}

}  // namespace detail

LoadedModels loadModels(Repo repo, const std::vector<std::string>& modelNames, const fs::path& directory,
                        platform::ml::ComputeUnits computeUnits, const std::optional<std::string>& variant,
                        const DownloadConfig& config, const DownloadProgressHandler& progressHandler,
                        const platform::CancellationToken& cancellation) {
  SystemInfo::logOnce(logger());
  const fs::path repoFolder = directory / std::string(folderName(repo));
  RepositoryLock lock(repoFolder, cancellation);
  // Each attempt both fetches and loads, so unlike runWithRecovery, a download failure in the
  // first attempt also passes through classification.
  auto attempt = [&] {
    return loadModelsOnce(repo, modelNames, directory, computeUnits, variant, config, progressHandler, cancellation);
  };
  try {
    return attempt();
  } catch (...) {
    keepCacheUnlessPermanent(std::current_exception());
  }
  // After the purge, the second attempt finds nothing and downloads everything.
  ModelCache::purgeCorruptedCache(repoFolder);
  try {
    return attempt();
  } catch (...) {
    auto second = std::current_exception();
    if (!RetryPolicy::isCancellation(second)) {
      // Diagnoses the repository's own names together with the requested models.
      auto required = ModelNames::getRequiredModelNames(repo, variant);
      required.insert(modelNames.begin(), modelNames.end());
      logLoadFailureSizeDiagnosis(repo, directory, required);
    }
    throw;
  }
}

void logLoadFailureSizeDiagnosis(Repo repo, const fs::path& directory, const ModelFileSet& requiredFiles) {
  // When offline, no listing is possible and nothing is logged.
  if (offlineMode()) return;
  const std::string folder(folderName(repo));
  std::optional<std::string> sub;
  if (auto value = subPath(repo)) sub = std::string(*value);
  std::vector<std::string> remoteNames;
  // Builds the names as the hub lists them, such as "v2/vocab.json".
  for (const auto& name : requiredFiles) remoteNames.push_back(sub ? *sub + "/" + name : name);
  std::vector<RemoteFile> listed;
  try {
    listed = HFTreeLister::listTree(
        std::string(remotePath(repo)), sub.value_or(""),
        [&](const std::string& path, bool isDirectory) {
          // Keeps a required path, everything below it, and the directories above it. Example with
          // "v2/Encoder.mlmodelc": "v2" is entered, "v2/Encoder.mlmodelc/weights/weight.bin" is
          // kept, and "v2/Decoder.mlmodelc" is not.
          for (const auto& r : remoteNames) {
            if (r == path || path.rfind(r + "/", 0) == 0) return true;
            if (isDirectory && r.rfind(path + "/", 0) == 0) return true;
          }
          return false;
        },
        HFTreeLister::fetch(session()));
  } catch (...) {
    // A listing failure ends the diagnosis with a warning.
    logger().warning("Load-failure size diagnosis unavailable: " + describe(std::current_exception()));
    return;
  }
  auto undersized = ModelCache::undersizedFiles(listed, directory / folder, sub);
  if (!undersized.empty()) {
    std::string entries;
    for (const auto& entry : undersized) entries += (entries.empty() ? "" : ", ") + entry;
    logger().error("Load still failing and " + std::to_string(undersized.size()) + " " + folder +
                   " file(s) are smaller than their published HuggingFace size \u2014 the cache is truncated; clear it "
                   "(ModelHub.clearCache) and re-download: " + entries);
  } else {
    // listed.size() counts every listed file, including those inside model folders, not the number
    // of required names.
    logger().error("Load still failing but all " + std::to_string(listed.size()) + " required " + folder +
                   " files match their published HuggingFace sizes \u2014 the download is intact and re-downloading "
                   "cannot fix this. The model likely cannot run on this hardware/OS; try a different precision or "
                   "variant.");
  }
}

void clearCache(Repo repo, const fs::path& directory) {
  std::error_code ignored;
  // Failures are swallowed through the error code.
  fs::remove_all(directory / std::string(folderName(repo)), ignored);
}

void clearAllCaches() {
  const auto& folders = platform::XdgFolders::shared();
  std::error_code ignored;
  fs::remove_all(folders.applicationSupport() / "TessaroAudio" / "Models", ignored);
  // Without HOME, or with HOME empty, only the application-support folder is deleted.
  if (auto home = platform::ProcessEnvironment::shared().get("HOME"); home && !home->empty())
    fs::remove_all(fs::path(*home) / ".cache" / "tessaroaudio", ignored);
  // Logged even when nothing existed or a deletion failed.
  logger().info("All model caches cleared");
}

}  // namespace tessaro::ModelHub

// The download side of the model hub: model sets, sub-folders, small files.

#include "TessaroAudio/ModelNames/ModelNames.h"
#include "TessaroAudio/Shared/Download/DownloadError.h"
#include "TessaroAudio/Shared/Download/DownloadProgressReporting.h"
#include "TessaroAudio/Shared/Download/FileDownloader.h"
#include "TessaroAudio/Shared/Download/HFClient.h"
#include "TessaroAudio/Shared/Download/ModelCache.h"
#include "TessaroAudio/Shared/Download/ModelHub.h"
#include "TessaroAudio/Shared/Download/RetryPolicy.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <thread>

namespace tessaro::ModelHub {
namespace fs = std::filesystem;
namespace {

bool endsWith(const std::string& text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// True for a model folder itself and for any path inside one, such as
// "v2/Encoder.mlmodelc/weights/weight.bin".
bool isModelPath(const std::string& path) {
  return endsWith(path, ".mlmodelc") || endsWith(path, ".mlpackage") || path.find(".mlmodelc/") != std::string::npos ||
         path.find(".mlpackage/") != std::string::npos;
}

// "a/b/c.json" gives "c.json"; a path without '/' is returned whole.
std::string lastComponent(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Paths outside the sub-path stay as listed, which is how root files fetched for a variant end up
// at the repository folder's root.
std::string localPath(const std::string& path, const std::optional<std::string>& subPath) {
  if (subPath && path.rfind(*subPath + "/", 0) == 0) return path.substr(subPath->size() + 1);
  return path;
}

// The listing session of one operation: its own when a configuration is
// given, else the shared one.
struct ListingSession {
  explicit ListingSession(const std::optional<platform::HttpConfiguration>& configuration) {
    if (configuration) own = platform::createHttpClient(*configuration);
  }
  platform::HttpClient& get() { return own ? *own : HFClient::session(); }
  std::shared_ptr<platform::HttpClient> own;
};

// A handler whose download fractions never move backwards, even when a
// retried file starts counting from zero again.
DownloadProgressHandler monotonic(const DownloadProgressHandler& handler) {
  if (!handler) return {};
  // Shared so that every copy of the returned function updates one maximum; the mutex serialises
  // reports arriving from several transfers at once.
  auto highest = std::make_shared<std::pair<std::mutex, double>>();
  return [handler, highest](const DownloadProgress& progress) {
    DownloadProgress report = progress;
    {
      std::lock_guard lock(highest->first);
      // Example: after 0.4 has been reported, a retry reporting 0.1 is passed on as 0.4.
      highest->second = std::max(highest->second, progress.fractionCompleted);
      report.fractionCompleted = highest->second;
    }
    handler(report);
  };
}

}  // namespace

bool offlineMode() { return HFClient::offlineMode(); }

void setOfflineMode(bool on) { HFClient::setOfflineMode(on); }

const AppLogger& logger() {
  static const AppLogger instance("DownloadUtils");
  return instance;
}

platform::HttpClient& session() { return HFClient::session(); }

fs::path safeDestination(const fs::path& root, const std::string& relativePath, const std::string& listedPath) {
  auto refuse = [&] { return DownloadError::invalidArtifact(listedPath, "path leaves the repository folder"); };
  // Empty paths, absolute paths and paths containing NUL are refused before any component is
  // looked at.
  if (relativePath.empty() || relativePath.front() == '/' || relativePath.find('\0') != std::string::npos)
    throw refuse();
  fs::path destination = root;
  size_t start = 0;
  while (start <= relativePath.size()) {
    auto slash = relativePath.find('/', start);
    std::string component = relativePath.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    // Empty components come from "a//b" or a trailing '/', so those are refused too; "a/./b" and
    // "a/../b" never reach the file system.
    if (component.empty() || component == "." || component == "..") throw refuse();
    destination /= component;
    // A symbolic link inside the repository folder could point anywhere.
    std::error_code error;
    // Each prefix is checked as it is built, and a prefix that does not exist yet is not a link,
    // so it passes. Example: "v2/vocab.json" gives root/v2/vocab.json.
    if (fs::is_symlink(fs::symlink_status(destination, error))) throw refuse();
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return destination;
}

HFTreeLister::IncludePredicate repoIncludeRule(const std::optional<std::string>& subPath,
                                               std::vector<std::string> patterns) {
  // Every pattern ends in '/'. someMatches means the path lies inside a required folder;
  // someLiesBelow means the path is an ancestor folder of one. Example with subPath "v2" and
  // pattern "v2/Encoder.mlmodelc/": directories "v2" and "v2/Encoder.mlmodelc" are entered but
  // "v2/Decoder.mlmodelc" is not; file "v2/config.json" is kept but root "config.json" is not.
  return [subPath, patterns = std::move(patterns)](const std::string& path, bool isDirectory) {
    auto someMatches = [&] {
      return std::any_of(patterns.begin(), patterns.end(), [&](const std::string& p) { return path.rfind(p, 0) == 0; });
    };
    auto someLiesBelow = [&] {
      return std::any_of(patterns.begin(), patterns.end(),
                         [&](const std::string& p) { return p.rfind(path + "/", 0) == 0; });
    };
    bool underSubPath = subPath && path.rfind(*subPath + "/", 0) == 0;
    if (isDirectory) {
      // Without a sub-path and without patterns, every directory is entered.
      if (!subPath) return patterns.empty() || someMatches() || someLiesBelow();
      // A model folder under a sub-path is entered only if it is a required folder, lies inside
      // one, or holds one, so unrelated model folders are never walked.
      if (isModelPath(path) && !patterns.empty()) {
        bool prefixOfFolder = std::any_of(patterns.begin(), patterns.end(),
                                          [&](const std::string& p) { return (path + "/").rfind(p, 0) == 0; });
        return prefixOfFolder || someLiesBelow();
      }
      // Other directories are entered when they are the sub-path, lie below it, sit inside a
      // required folder, or are ancestors of one.
      return path == *subPath || underSubPath || someMatches() || someLiesBelow();
    }
    // Files without a sub-path are kept when they lie inside required folders, plus any ".json" or
    // ".txt" file wherever it lies.
    if (!subPath) return patterns.empty() || someMatches() || endsWith(path, ".json") || endsWith(path, ".txt");
    // Model files must lie under the sub-path and, when there are patterns, inside a required
    // folder.
    if (isModelPath(path)) return underSubPath && (patterns.empty() || someMatches());
    return underSubPath && (patterns.empty() || someMatches() || endsWith(path, ".json") ||
                            endsWith(path, ".model") || endsWith(path, ".bin"));
  };
}

void download(Repo repo, const fs::path& directory, const std::optional<std::string>& variant,
              const ModelFileSet& additionalModelNames, const DownloadConfig& config,
              const DownloadProgressHandler& progressHandler,
              const std::optional<platform::HttpConfiguration>& configuration,
              const platform::CancellationToken& cancellation) {
  const std::string folder(folderName(repo));
  // Checked before the folder is created, so offline mode leaves the disk unchanged.
  if (offlineMode()) throw DownloadError::networkDisabled("download(" + folder + ")");
  logger().info("Downloading " + folder + " from HuggingFace...");
  ListingSession listing(configuration);
  const fs::path repoFolder = directory / folder;
  fs::create_directories(repoFolder);

  ModelFileSet required = ModelNames::getRequiredModelNames(repo, variant);
  required.insert(additionalModelNames.begin(), additionalModelNames.end());
  std::optional<std::string> sub;
  if (auto value = subPath(repo)) sub = std::string(*value);
  std::vector<std::string> patterns;
  // The trailing '/' keeps a pattern from matching a sibling whose name merely starts the same.
  // With sub "v2", the name "Encoder.mlmodelc" becomes "v2/Encoder.mlmodelc/".
  for (const auto& name : required) patterns.push_back(sub ? *sub + "/" + name + "/" : name + "/");

  auto handler = monotonic(progressHandler);
  if (handler) handler({0, DownloadPhase::listing()});
  const std::string remote(remotePath(repo));
  // One fetch function serves both listings below.
  auto fetch = HFTreeLister::fetch(listing.get(), cancellation);
  auto files = HFTreeLister::listTree(remote, sub.value_or(""), repoIncludeRule(sub, patterns), fetch);

  if (sub) {
    // A plain file the variant folder lacks (a vocabulary kept at the
    // repository root) is fetched from the root and stored at the root. Only
    // a root file whose name is the required name itself is taken: one that
    // merely ends like a required "folder/name" is not that file.
    std::set<std::string> listedNames;
    for (const auto& file : files) listedNames.insert(lastComponent(file.path));
    std::set<std::string> missing;
    // Compiled models are never looked for at the root; only plain names whose last component was
    // not listed are.
    for (const auto& name : required)
      if (!endsWith(name, ".mlmodelc") && !endsWith(name, ".mlpackage") && !listedNames.count(lastComponent(name)))
        missing.insert(name);
    if (!missing.empty()) {
      auto rootFiles = HFTreeLister::listTree(
          remote, "", [&](const std::string& path, bool isDirectory) { return !isDirectory && missing.count(lastComponent(path)); },
          fetch);
      // Appended after the sub-path files, so they are fetched last, and localPath keeps them at
      // the root.
      files.insert(files.end(), rootFiles.begin(), rootFiles.end());
    }
  }

  const int count = static_cast<int>(files.size());
  logger().info("Found " + std::to_string(count) + " files to download");
  std::int64_t totalBytes = 0;
  // Negative (unknown) sizes count as 0 in the byte total.
  for (const auto& file : files) totalBytes += std::max<std::int64_t>(file.size, 0);

  std::int64_t completedBytes = 0;
  const ProgressReporter reporter{handler, 0.5};
  for (int i = 0; i < count; ++i) {
    const auto& file = files[static_cast<size_t>(i)];
    // Checked file by file, so a refused path throws after earlier files are already on disk;
    // those files stay and count as present on the next run.
    auto destination = safeDestination(repoFolder, localPath(file.path, sub), file.path);
    auto live = reporter.liveBytesCallback(completedBytes, totalBytes, i, count);
    auto outcome = FileDownloader::ensure(file, remote, destination, true, config, configuration, live, cancellation);
    // Advanced for every file, whether downloaded or already present, so cached bytes still move
    // the progress forward.
    completedBytes += std::max<std::int64_t>(file.size, 0);
    // Files that were not freshly downloaded get no log line and no step report.
    if (outcome != FileDownloader::Outcome::downloaded) continue;
    // Logs every tenth file and the last one: with 25 downloaded files, at 10, 20 and 25.
    if ((i + 1) % 10 == 0 || i == count - 1)
      logger().info("Downloaded " + std::to_string(i + 1) + "/" + std::to_string(count) + " files");
    if (handler)
      handler({0.5 * downloadFraction(completedBytes, totalBytes, i + 1, count), DownloadPhase::downloading(i + 1, count)});
  }

  // If a required name is still missing after the transfers, this throws modelNotFound naming the
  // alphabetically first one.
  ModelCache::verifyModelsPresent(repoFolder, required);
  logger().info("Downloaded all required models for " + folder);
}

void downloadSubdirectory(Repo repo, const std::string& subdirectory, const fs::path& target,
                          const DownloadConfig& config, const DownloadProgressHandler& progressHandler,
                          const std::function<bool(const std::string& path)>& shouldSkip,
                          const std::optional<platform::HttpConfiguration>& configuration,
                          const platform::CancellationToken& cancellation) {
  const std::string folder(folderName(repo));
  if (offlineMode()) throw DownloadError::networkDisabled("download(" + folder + "/" + subdirectory + ")");
  ListingSession listing(configuration);
  if (progressHandler) progressHandler({0, DownloadPhase::listing()});
  const std::string remote(remotePath(repo));
  // The predicate ignores isDirectory, so shouldSkip given a folder path leaves out that whole
  // folder.
  auto files = HFTreeLister::listTree(
      remote, subdirectory, [&](const std::string& path, bool) { return !(shouldSkip && shouldSkip(path)); },
      HFTreeLister::fetch(listing.get(), cancellation));
  const int count = static_cast<int>(files.size());
  logger().info("Found " + std::to_string(count) + " files in " + subdirectory);
  std::int64_t totalBytes = 0;
  for (const auto& file : files) totalBytes += std::max<std::int64_t>(file.size, 0);
  // An empty listing reports completion at once, and no worker threads are started.
  if (progressHandler) progressHandler({count == 0 ? 1.0 : 0.0, DownloadPhase::downloading(0, count)});

  // Destinations are checked before anything is fetched.
  std::vector<fs::path> destinations;
  // Unlike download, the full repository path is kept. A refused path aborts here, before any
  // transfer starts.
  for (const auto& file : files) destinations.push_back(safeDestination(target, file.path, file.path));

  ConcurrentProgress progress(ProgressReporter{progressHandler, 1.0}, totalBytes, count);
  // Built from the caller's token; cancelling the group stops the other workers' transfers.
  platform::CancellationSource group(cancellation);
  // Acts as a shared work queue: each index is claimed by exactly one worker.
  std::atomic<int> next{0};
  std::mutex failureMutex;
  std::exception_ptr failure;
  auto worker = [&] {
    for (;;) {
      {
        std::lock_guard lock(failureMutex);
        // After a failure, workers stop claiming new files.
        if (failure) return;
      }
      int index = next.fetch_add(1);
      if (index >= count) return;
      const auto& file = files[static_cast<size_t>(index)];
      try {
        // Files of unknown or zero size get no live byte reports.
        auto live = file.size > 0 ? progress.liveBytesCallback(index) : LiveBytesCallback{};
        auto outcome = FileDownloader::ensure(file, remote, destinations[static_cast<size_t>(index)], false, config,
                                              configuration, live, group.token());
        progress.markFileCompleted(index, file.size);
        int completed = progress.completedFiles();
        // Logs every fifth completed file and the last one, skipping files that were already
        // present.
        if (outcome != FileDownloader::Outcome::alreadyPresent && (completed % 5 == 0 || completed == count))
          logger().info("Downloaded " + std::to_string(completed) + "/" + std::to_string(count) + " " + subdirectory +
                        " files");
      } catch (...) {
        {
          std::lock_guard lock(failureMutex);
          // Only the first exception is kept. Later ones, often cancellations caused by the
          // group.cancel below, are dropped.
          if (!failure) failure = std::current_exception();
        }
        group.cancel();
        return;
      }
    }
  };
  // Example: 3 files with maxConcurrentFiles 8 start 3 threads, and a setting of 0 or less still
  // gives 1. With no files, no threads start.
  const int workers = std::min(count, std::max(1, config.maxConcurrentFiles));
  std::vector<std::thread> threads;
  for (int i = 0; i < workers; ++i) threads.emplace_back(worker);
  // Every thread is joined before rethrowing, because the workers use locals captured by
  // reference.
  for (auto& thread : threads) thread.join();
  if (failure) std::rethrow_exception(failure);
  logger().info("Downloaded " + subdirectory + " from " + folder);
}

std::string fetchFile(const std::string& url, const std::string& description, int maxAttempts, double minBackoff,
                      const platform::CancellationToken& cancellation) {
  if (offlineMode()) throw DownloadError::networkDisabled("fetchFile(" + description + ")");
  return FileDownloader::fetchData(url, description, maxAttempts, minBackoff, std::nullopt, cancellation);
}

platform::HttpClient::Loaded fetchWithAuth(const std::string& url, const platform::CancellationToken& cancellation) {
  if (offlineMode()) throw DownloadError::networkDisabled("fetchWithAuth(" + url + ")");
  platform::HttpRequest request;
  request.url = url;
  // Idle timeout of 1800 s, which is 30 minutes.
  request.idleTimeout = std::chrono::duration<double>(1800.0);
  // Adds the bearer token to the request.
  HFClient::authorize(request);
  return session().load(request, cancellation);
}

}  // namespace tessaro::ModelHub

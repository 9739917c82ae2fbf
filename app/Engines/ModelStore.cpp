#include "app/Engines/ModelStore.h"

#include "app/Engines/FileDownloader.h"
#include "app/Engines/ModelDownloadError.h"
#include "app/Engines/ParakeetEngine.h"
#include "app/Engines/ParakeetModelFile.h"
#include "TessaroAudio/Shared/Download/ModelRegistry.h"
#include "platform/core/ProcessStart.h"
#include "platform/folders/Folders.h"
#include "platform/http/HttpClient.h"
#include "platform/http/Url.h"

#include <map>
#include <mutex>
#include <system_error>
#include <vector>

namespace tolvane {

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t bytesPerMB = 1048576;

std::shared_ptr<const platform::Folders> processFolders() {
  // The shared folders live for the process; nothing to delete.
  return std::shared_ptr<const platform::Folders>(&platform::XdgFolders::shared(), [](const platform::Folders*) {});
}

// The address without trailing slashes, or nothing when it may not be used:
// model files come over https, or over http only from this computer.
std::optional<std::string> usableHubAddress(std::string address) {
  while (!address.empty() && address.back() == '/') address.pop_back();
  const auto url = platform::Url::parse(address);
  if (!url || !url->userInfo.empty()) return std::nullopt;
  if (url->scheme == "https" || (url->scheme == "http" && url->isLoopback())) return address;
  return std::nullopt;
}

fs::path modelsFolderIn(const platform::Folders& folders) {
  return folders.applicationSupport() / "Tolvane Voice" / "models";
}

bool fileExists(const fs::path& path) {
  std::error_code error;
  return fs::exists(path, error);
}

}  // namespace

struct ModelStore::State {
  // Callers waiting on one download, all told of its progress.
  struct Running {
    std::shared_future<void> future;
    std::vector<ProgressCallback> listeners;
  };

  std::shared_ptr<const platform::Folders> folders;
  std::shared_ptr<platform::HttpClient> http;
  std::shared_ptr<ParakeetEngine> parakeet;
  WorkQueue queue;

  std::mutex mutex;
  std::string hubAddress;                 // guarded by mutex
  std::map<std::string, Running> running;  // by model file; guarded by mutex

  platform::HttpClient& httpClient() {
    std::lock_guard lock(mutex);
    if (!http) {
      // The same proxies as the speech package's downloads: the
      // environment's lower-case "https_proxy" and "http_proxy".
      platform::HttpConfiguration configuration;
      if (const auto proxies = tessaro::ModelRegistry::configureProxySettings()) {
        configuration.httpProxy = proxies->http;
        configuration.httpsProxy = proxies->https;
      }
      http = platform::createHttpClient(configuration);
    }
    return *http;
  }

  ParakeetEngine& parakeetEngine() {
    std::lock_guard lock(mutex);
    if (!parakeet) parakeet = ParakeetEngine::shared();
    return *parakeet;
  }

  void report(const std::string& key, double fraction) {
    std::vector<ProgressCallback> listeners;
    {
      std::lock_guard lock(mutex);
      const auto found = running.find(key);
      if (found == running.end()) return;
      listeners = found->second.listeners;
    }
    for (const auto& listener : listeners) listener.report(fraction);
  }

  // Joins the download of `key` when one runs, else starts `work` for it.
  std::shared_future<void> startOrJoin(const std::shared_ptr<State>& self, const std::string& key,
                                       ProgressCallback progress, std::function<void()> work) {
    std::unique_lock lock(mutex);
    if (const auto found = running.find(key); found != running.end()) {
      found->second.listeners.push_back(std::move(progress));
      return found->second.future;
    }
    auto promise = std::make_shared<std::promise<void>>();
    Running& entry = running[key];
    entry.future = promise->get_future().share();
    entry.listeners.push_back(std::move(progress));
    auto future = entry.future;
    lock.unlock();

    // The entry goes before the future is set, so that a caller woken by a
    // failure can start over at once.
    auto finish = [self, key, promise](std::exception_ptr error) {
      {
        std::lock_guard guard(self->mutex);
        self->running.erase(key);
      }
      if (error)
        promise->set_exception(error);
      else
        promise->set_value();
    };
    try {
      queue([work = std::move(work), finish] {
        try {
          work();
        } catch (...) {
          finish(std::current_exception());
          return;
        }
        finish(nullptr);
      });
    } catch (...) {
      finish(std::current_exception());
    }
    return future;
  }

  std::shared_future<void> downloadFile(const std::shared_ptr<State>& self, const std::string& file,
                                        const std::string& address, const fs::path& destination,
                                        std::int64_t expectedBytes, ProgressCallback progress) {
    return startOrJoin(self, file, std::move(progress), [self, file, address, destination, expectedBytes] {
      // Relayed on the transfer's thread; each listener posts to its own loop.
      const ProgressCallback relay([self, file](double fraction) { self->report(file, fraction); });
      FileDownloader(self->httpClient()).download(address, destination, expectedBytes, relay);
    });
  }
};

ModelStore::ModelStore(Options options) : state_(std::make_shared<State>()) {
  state_->folders = options.folders ? std::move(options.folders) : processFolders();
  state_->http = std::move(options.http);
  state_->parakeet = std::move(options.parakeet);
  state_->queue = orDetachedThreads(std::move(options.queue));
  state_->hubAddress = std::string(defaultHubAddress);
  if (!options.hubAddress.empty()) setHubAddress(std::move(options.hubAddress));
  // Temporary files of downloads that a crash cut short would otherwise stay
  // in the models folder for good.
  if (const auto started = platform::processStartTime()) {
    FileDownloader::removeLeftovers(modelsFolderIn(*state_->folders), fs::file_time_type::clock::from_sys(*started));
  }
}

ModelStore::~ModelStore() = default;

std::shared_ptr<ModelStore> ModelStore::shared() {
  static const std::shared_ptr<ModelStore> store = std::make_shared<ModelStore>();
  return store;
}

fs::path ModelStore::modelsDirectory() const {
  const fs::path folder = modelsFolderIn(*state_->folders);
  try {
    platform::createPrivateDirectory(folder);
  } catch (const std::exception&) {
    // Whoever reads or writes in it reports the failure.
  }
  return folder;
}

std::optional<fs::path> ModelStore::localURL(TranscriptionModel model) const {
  const auto file = model.whisperFile();
  if (!file) return std::nullopt;
  return modelsDirectory() / std::string(*file);
}

bool ModelStore::isInstalled(TranscriptionModel model) const {
  if (model.isParakeet()) return ParakeetModelFile::hasMagic(parakeetModelURL());
  return fileExists(*localURL(model));
}

std::optional<std::string> ModelStore::remoteURL(TranscriptionModel model) const {
  const auto file = model.whisperFile();
  if (!file) return std::nullopt;
  return hubAddress() + "/" + std::string(whisperRepository) + "/resolve/main/" + std::string(*file);
}

int ModelStore::approxSizeMB(TranscriptionModel model) {
  switch (model.value()) {
    case TranscriptionModel::Case::parakeetV3: return 1200;
    case TranscriptionModel::Case::baseEN: return 141;
    case TranscriptionModel::Case::smallEN: return 466;
    case TranscriptionModel::Case::mediumEN: return 1530;
    case TranscriptionModel::Case::largeV3Turbo: return 1620;
  }
  return 0;
}

std::int64_t ModelStore::expectedBytes(TranscriptionModel model) {
  return approxSizeMB(model) * bytesPerMB;
}

std::shared_future<void> ModelStore::download(TranscriptionModel model, ProgressCallback progress) {
  if (isInstalled(model)) {
    progress.report(1.0);
    std::promise<void> done;
    done.set_value();
    return done.get_future().share();
  }
  if (model.isParakeet()) {
    const std::string key(model.rawValue());
    auto state = state_;
    return state_->startOrJoin(state_, key, std::move(progress),
                               [state, key, remote = parakeetRemoteURL(), destination = parakeetModelURL()] {
      const ProgressCallback relay([state, key](double fraction) { state->report(key, fraction); });
      state->downloadFile(state, std::string(parakeetModelFile), remote, destination,
                          expectedBytes(TranscriptionModel::parakeetV3), relay).get();
      state->parakeetEngine().prewarm().get();
      state->report(key, 1.0);
    });
  }
  return state_->downloadFile(state_, std::string(*model.whisperFile()), *remoteURL(model), *localURL(model),
                              expectedBytes(model), std::move(progress));
}

fs::path ModelStore::parakeetModelURL() const { return modelsDirectory() / std::string(parakeetModelFile); }

std::string ModelStore::parakeetRemoteURL() const {
  return hubAddress() + "/" + std::string(parakeetRepository) + "/resolve/main/" + std::string(parakeetModelFile);
}

std::shared_future<void> ModelStore::downloadParakeetFile(ProgressCallback progress) {
  return state_->downloadFile(state_, std::string(parakeetModelFile), parakeetRemoteURL(), parakeetModelURL(),
                              expectedBytes(TranscriptionModel::parakeetV3), std::move(progress));
}

fs::path ModelStore::cleanupModelURL() const { return modelsDirectory() / std::string(cleanupModelFile); }

bool ModelStore::isCleanupInstalled() const { return fileExists(cleanupModelURL()); }

std::string ModelStore::cleanupRemoteURL() const {
  return hubAddress() + "/" + std::string(cleanupRepository) + "/resolve/main/" + std::string(cleanupModelFile);
}

std::shared_future<void> ModelStore::downloadCleanupModel(ProgressCallback progress) {
  if (isCleanupInstalled()) {
    progress.report(1.0);
    std::promise<void> done;
    done.set_value();
    return done.get_future().share();
  }
  return state_->downloadFile(state_, std::string(cleanupModelFile), cleanupRemoteURL(), cleanupModelURL(),
                              cleanupExpectedBytes, std::move(progress));
}

void ModelStore::importIfMissing(const fs::path& folder) const {
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  if (error) return;
  const fs::path models = modelsDirectory();
  for (const auto& entry : entries) {
    if (entry.path().extension() != ".bin") continue;
    const fs::path target = models / entry.path().filename();
    if (fileExists(target)) continue;
    // Copied under a temporary name and renamed, so that an interrupted copy
    // never passes for an installed model.
    const fs::path partial = models / ("." + entry.path().filename().string() + ".import");
    std::error_code copyError;
    if (fs::copy_file(entry.path(), partial, fs::copy_options::overwrite_existing, copyError)) {
      fs::permissions(partial, fs::perms::owner_read | fs::perms::owner_write, copyError);
      if (!copyError) fs::rename(partial, target, copyError);
    }
    if (copyError) fs::remove(partial, copyError);
  }
}

std::string ModelStore::hubAddress() const {
  std::lock_guard lock(state_->mutex);
  return state_->hubAddress;
}

void ModelStore::setHubAddress(std::string address) {
  auto usable = usableHubAddress(address);
  if (!usable) throw ModelDownloadError::invalidAddress(platform::redactUserInfo(address));
  std::lock_guard lock(state_->mutex);
  state_->hubAddress = std::move(*usable);
}

}  // namespace tolvane

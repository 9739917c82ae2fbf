/*
 * Keeps the model files in a private folder under the application-support directory. It answers
 * whether each file is installed, checking it against its format and renaming an unusable one
 * aside, and it builds each file's hub address and fetches missing files. Every fetch goes through
 * State::startOrJoin, which keeps one Running entry per key under the mutex. A second caller for
 * the same key joins the transfer already running: it receives its progress, shares its future,
 * and the transfer is cancelled only once every waiting caller has cancelled. Queued work captures
 * State by shared_ptr, so State outlives a store destroyed mid-download.
 */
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
#include "platform/log/SystemLog.h"

#include <ctime>
#include <map>
#include <mutex>
#include <system_error>
#include <vector>

namespace tolvane {

namespace fs = std::filesystem;

namespace {

// Sizes given in MB are converted with 2^20, so baseEN's 141 MB becomes 147849216 bytes.
constexpr std::int64_t bytesPerMB = 1048576;

bool fileExists(const fs::path& path) {
  std::error_code error;
  // The error_code overload makes a path whose existence cannot be checked count as missing
  // instead of throwing.
  return fs::exists(path, error);
}

std::shared_ptr<const platform::Folders> processFolders() {
  // The shared folders live for the process; nothing to delete.
  return std::shared_ptr<const platform::Folders>(&platform::XdgFolders::shared(), [](const platform::Folders*) {});
}

// The address without trailing slashes, or nothing when it may not be used:
// model files come over https, or over http only from this computer.
std::optional<std::string> usableHubAddress(std::string address) {
  while (!address.empty() && address.back() == '/') address.pop_back();
  const auto url = platform::Url::parse(address);
  // An address carrying user info is refused whatever its scheme.
  if (!url || !url->userInfo.empty()) return std::nullopt;
  if (url->scheme == "https" || (url->scheme == "http" && url->isLoopback())) return address;
  return std::nullopt;
}

void log(platform::LogLevel level, const std::string& message) {
  platform::systemLog()->write(level, "TolvaneVoice", "models", message);
}

// "<file>.unusable-<yyyyMMdd-HHmmss>", with "-2", "-3", … when taken.
fs::path asideName(const fs::path& path) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills the caller's own struct. The stamp is 15 characters (8 digits, a dash, 6
  // digits), well inside the 32-byte buffer.
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = path.filename().string() + ".unusable-" + stamp;
  fs::path aside = path.parent_path() / base;
  // Numbering starts at 2, so the first aside name has no suffix. Names are tried until fileExists
  // says false.
  for (int n = 2; fileExists(aside); ++n) aside = path.parent_path() / (base + "-" + std::to_string(n));
  return aside;
}

}  // namespace

// Shared by the store, by queued work and by cancellation callbacks. folders, queue, idleTimeout
// and formats are set only in the constructor. http and parakeet may also be made later, under the
// mutex.
struct ModelStore::State {
  // Callers waiting on one download, all told of its progress. The transfer
  // is cancelled once every one of them has cancelled its wait.
  struct Running {
    // Tells apart successive downloads of one key, so a cancellation counted for a finished
    // download never counts against a new one under the same key.
    std::uint64_t id = 0;
    std::shared_future<void> future;
    std::vector<ProgressCallback> listeners;
    std::shared_ptr<platform::CancellationSource> transfer;
    // Callers still waiting: 1 at the start, plus one per join, minus one per cancellation.
    std::size_t waiting = 0;
    // Held while the download runs so the callers' onCancel callbacks stay registered. finish
    // moves them out and drops them.
    std::vector<platform::CancellationToken::Registration> registrations;
  };
  using Work = std::function<void(const platform::CancellationToken&)>;

  std::shared_ptr<const platform::Folders> folders;
  std::shared_ptr<platform::HttpClient> http;
  std::shared_ptr<ParakeetEngine> parakeet;
  WorkQueue queue;
  std::chrono::duration<double> idleTimeout{60.0};
  // Per-file replacements for formatOf's table, looked up first by formatFor. std::less<> lets a
  // string_view find a string key without building a string.
  std::map<std::string, ModelFileFormat, std::less<>> formats;

  std::mutex mutex;
  std::string hubAddress;                 // guarded by mutex
  std::map<std::string, Running> running;  // by model file; guarded by mutex
  std::uint64_t nextId = 0;               // guarded by mutex

  platform::HttpClient& httpClient() {
    // Taken so that two threads asking at once create one client, not two.
    std::lock_guard lock(mutex);
    if (!http) {
      // The same proxies as the speech package's downloads: the
      // environment's lower-case "https_proxy" and "http_proxy".
      platform::HttpConfiguration configuration;
      // configureProxySettings returns nothing when no proxy is set, and the configuration then
      // keeps its defaults.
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
    // Fetched on first use only, so a store that never prewarms Parakeet never touches the shared
    // engine.
    if (!parakeet) parakeet = ParakeetEngine::shared();
    return *parakeet;
  }

  void report(const std::string& key, double fraction) {
    std::vector<ProgressCallback> listeners;
    {
      // The listeners are copied under the lock and called after it is released. A listener that
      // calls back into the store therefore finds the mutex free. Reports for a key whose entry is
      // gone are dropped.
      std::lock_guard lock(mutex);
      const auto found = running.find(key);
      if (found == running.end()) return;
      listeners = found->second.listeners;
    }
    for (const auto& listener : listeners) listener.report(fraction);
  }

  // One caller of download `id` of `key` gave up waiting.
  void callerCancelled(const std::string& key, std::uint64_t id) {
    std::shared_ptr<platform::CancellationSource> transfer;
    {
      std::lock_guard lock(mutex);
      const auto found = running.find(key);
      // A different id means a newer download under the same key. A count already at 0 cannot
      // underflow from a repeated callback.
      if (found == running.end() || found->second.id != id || found->second.waiting == 0) return;
      // With three callers, the first two cancellations take the count from 3 to 1 and do nothing.
      // The third reaches 0 and cancels the transfer, outside the lock.
      if (--found->second.waiting == 0) transfer = found->second.transfer;
    }
    if (transfer) transfer->cancel();
  }

  // Counts `cancellation` against download `id` of `key` until it ends.
  void watch(const std::shared_ptr<State>& self, const std::string& key, std::uint64_t id,
             const platform::CancellationToken& cancellation) {
    // Weak, so that a caller's token holding this registration does not keep State alive.
    std::weak_ptr<State> weak = self;
    // Registered before the mutex is taken, because callerCancelled locks the mutex itself, should
    // the callback run during registration.
    auto registration = cancellation.onCancel([weak, key, id] {
      if (auto state = weak.lock()) state->callerCancelled(key, id);
    });
    std::unique_lock lock(mutex);
    const auto found = running.find(key);
    if (found == running.end() || found->second.id != id) {
      lock.unlock();
      return;  // the download has ended; the registration goes here, unlocked
    }
    found->second.registrations.push_back(std::move(registration));
  }

  // Joins the download of `key` when one runs, else starts `work` for it.
  std::shared_future<void> startOrJoin(const std::shared_ptr<State>& self, const std::string& key,
                                       ProgressCallback progress, const platform::CancellationToken& cancellation,
                                       Work work) {
    // The lookup and the insert share one lock, so two callers racing for one key create a single
    // entry.
    std::unique_lock lock(mutex);
    if (const auto found = running.find(key); found != running.end()) {
      found->second.listeners.push_back(std::move(progress));
      ++found->second.waiting;
      auto future = found->second.future;
      const std::uint64_t id = found->second.id;
      lock.unlock();
      watch(self, key, id, cancellation);
      return future;
    }
    auto promise = std::make_shared<std::promise<void>>();
    // operator[] default-constructs the entry, which is then filled before the lock is released.
    Running& entry = running[key];
    entry.id = ++nextId;
    entry.future = promise->get_future().share();
    entry.listeners.push_back(std::move(progress));
    entry.transfer = std::make_shared<platform::CancellationSource>();
    entry.waiting = 1;
    auto future = entry.future;
    const std::uint64_t id = entry.id;
    // The work receives only the transfer's token, never a caller's. One caller's cancellation
    // thus ends the transfer only through the waiting count.
    const platform::CancellationToken transfer = entry.transfer->token();
    lock.unlock();
    // Called after unlocking, because watch locks the mutex itself.
    watch(self, key, id, cancellation);

    // The entry goes before the future is set, so that a caller woken by a
    // failure can start over at once.
    auto finish = [self, key, promise](std::exception_ptr error) {
      std::vector<platform::CancellationToken::Registration> registrations;
      {
        std::lock_guard guard(self->mutex);
        if (const auto found = self->running.find(key); found != self->running.end()) {
          registrations = std::move(found->second.registrations);
          self->running.erase(found);
        }
      }
      // The registrations are dropped after the lock is released, because a callback they hold
      // takes the same mutex.
      registrations.clear();
      if (error) {
        try {
          std::rethrow_exception(error);
        } catch (const std::exception& failure) {
          // Logged once for all joined callers. An exception not derived from std::exception is
          // passed on unlogged.
          log(platform::LogLevel::error, "Download of " + key + " failed: " + failure.what());
        } catch (...) {
        }
        // Every caller's shared_future rethrows this same exception from get().
        promise->set_exception(error);
      } else {
        promise->set_value();
      }
    };
    // If queuing itself throws, finish runs on this thread. The entry is then removed and the
    // future holds the failure instead of never being settled.
    try {
      queue([work = std::move(work), finish, transfer] {
        try {
          work(transfer);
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
                                        std::int64_t expectedBytes, ProgressCallback progress,
                                        const platform::CancellationToken& cancellation,
                                        std::function<void(const platform::CancellationToken&)> then = {}) {
    // Computed on the caller's thread and copied into the work, so the work reads no table of the
    // store.
    const FileDownloader::Rules rules = rulesFor(file);
    return startOrJoin(self, file, std::move(progress), cancellation,
                       [self, file, address, destination, expectedBytes, rules, then](
                           const platform::CancellationToken& transfer) {
                         // Relayed on the transfer's thread; each listener posts to its own loop.
                         const ProgressCallback relay([self, file](double fraction) { self->report(file, fraction); });
                         // A new downloader per transfer, since one downloader serves a single
                         // download.
                         FileDownloader(self->httpClient(), rules)
                             .download(address, destination, expectedBytes, relay, transfer);
                         // Runs only after the file is in place, with the same transfer token. If
                         // it throws, the whole download fails.
                         if (then) then(transfer);
                       });
  }

  FileDownloader::Rules rulesFor(std::string_view file) const {
    FileDownloader::Rules rules;
    // When neither the options nor formatOf know the file, format stays empty and the downloader
    // checks no format.
    rules.format = formatFor(file);
    rules.idleTimeout = idleTimeout;
    return rules;
  }

  std::optional<ModelFileFormat> formatFor(std::string_view file) const {
    if (const auto replaced = formats.find(file); replaced != formats.end()) return replaced->second;
    return ModelStore::formatOf(file);
  }
};

ModelStore::ModelStore(Options options) : state_(std::make_shared<State>()) {
  state_->folders = options.folders ? std::move(options.folders) : processFolders();
  state_->http = std::move(options.http);
  state_->parakeet = std::move(options.parakeet);
  state_->queue = orDetachedThreads(std::move(options.queue));
  state_->idleTimeout = options.idleTimeout;
  state_->formats = std::move(options.formats);
  state_->hubAddress = std::string(defaultHubAddress);
  // An unusable address in the options throws invalidAddress, so construction fails.
  if (!options.hubAddress.empty()) setHubAddress(std::move(options.hubAddress));
  // Temporary files of downloads that a crash cut short would otherwise stay
  // in the models folder for good.
  if (const auto started = platform::processStartTime()) {
    FileDownloader::removeLeftovers(modelsDirectoryIn(*state_->folders),
                                    fs::file_time_type::clock::from_sys(*started));
  }
}

ModelStore::ModelStore() : ModelStore(Options()) {}

ModelStore::~ModelStore() = default;

std::shared_ptr<ModelStore> ModelStore::shared() {
  // A function-local static: made once, on the first call, with initialisation that C++ makes
  // thread-safe.
  static const std::shared_ptr<ModelStore> store = std::make_shared<ModelStore>();
  return store;
}

fs::path ModelStore::modelsDirectoryIn(const platform::Folders& folders) {
  return folders.applicationSupport() / "Tolvane Voice" / "models";
}

// The one table of what every managed file looks like.
std::optional<ModelFileFormat> ModelStore::formatOf(std::string_view file) {
  for (const auto model : TranscriptionModel::allCases()) {
    // A model without a Whisper file yields an empty optional, which never equals a file name.
    if (model.whisperFile() == file) return ModelFileFormat::ggml(expectedBytes(model));
  }
  if (file == voiceActivityModelFile) return ModelFileFormat::ggml(voiceActivityKnownBytes);
  if (file == cleanupModelFile) return ModelFileFormat::gguf(cleanupExpectedBytes);
  return std::nullopt;
}

std::optional<ModelFileFormat> ModelStore::checkedFormatOf(std::string_view file) const {
  return state_->formatFor(file);
}

bool ModelStore::isFileInstalled(std::string_view file) const {
  const fs::path path = modelsDirectory() / std::string(file);
  if (!fileExists(path)) return false;
  const auto format = checkedFormatOf(file);
  // A file with no known format counts as installed as soon as it exists.
  if (!format) return true;
  // Checked under the lock, so that a download cannot put a good file in
  // place between the check and the move.
  std::lock_guard lock(state_->mutex);
  const auto problem = format->problemWithFile(path);
  if (!problem) return true;
  // Its running download will put a file in place, so the current one is left where it is and
  // reported as not installed.
  if (state_->running.count(std::string(file)) > 0) return false;  // its download replaces it
  const fs::path aside = asideName(path);
  std::error_code error;
  // Renaming, rather than deleting, frees the model's name for a new download while the unusable
  // bytes stay beside it under the aside name.
  fs::rename(path, aside, error);
  if (error) {
    log(platform::LogLevel::error, std::string(file) + " in the models folder is unusable (" + *problem +
                                       ") and could not be moved aside: " + error.message());
  } else {
    log(platform::LogLevel::warning, std::string(file) + " in the models folder is unusable (" + *problem +
                                         "); it was moved aside as " + aside.filename().string() +
                                         " and will be downloaded again.");
  }
  return false;
}

fs::path ModelStore::modelsDirectory() const {
  const fs::path folder = modelsDirectoryIn(*state_->folders);
  try {
    // Called on every path lookup, so the folder exists before anything reads or writes in it.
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
  // Parakeet is judged by its magic alone, at whichever name parakeetModelURL finds.
  if (model.isParakeet()) return ParakeetModelFile::hasMagic(parakeetModelURL());
  return isFileInstalled(*model.whisperFile());
}

std::optional<std::string> ModelStore::remoteURL(TranscriptionModel model) const {
  const auto file = model.whisperFile();
  if (!file) return std::nullopt;
  return hubAddress() + "/" + std::string(whisperRepository) + "/resolve/main/" + std::string(*file);
}

int ModelStore::approxSizeMB(TranscriptionModel model) {
  switch (model.value()) {
    // Adding half an MB before the integer division rounds to the nearest MB: 1572864 bytes (1.5
    // MB) become 2097152, that is 2.
    case TranscriptionModel::Case::parakeetV3: return static_cast<int>((parakeetKnownBytes + bytesPerMB / 2) / bytesPerMB);
    case TranscriptionModel::Case::baseEN: return 141;
    case TranscriptionModel::Case::smallEN: return 466;
    case TranscriptionModel::Case::mediumEN: return 1530;
    case TranscriptionModel::Case::largeV3Turbo: return 1620;
  }
  return 0;
}

std::int64_t ModelStore::expectedBytes(TranscriptionModel model) {
  if (model.isParakeet()) return parakeetKnownBytes;
  // Whisper sizes come from approxSizeMB, so baseEN expects 147849216 bytes and its file must hold
  // at least half of that.
  return approxSizeMB(model) * bytesPerMB;
}

std::shared_future<void> ModelStore::download(TranscriptionModel model, ProgressCallback progress,
                                              const platform::CancellationToken& cancellation) {
  // Already installed: the caller hears 1.0 at once and gets a settled future. No entry is made,
  // so the cancellation has nothing to end.
  if (isInstalled(model)) {
    progress.report(1.0);
    std::promise<void> done;
    done.set_value();
    return done.get_future().share();
  }
  if (model.isParakeet()) {
    // The outer entry is keyed by the model's raw value and the inner one by the file name. The
    // outer transfer token enters the inner download as one caller's cancellation, so a separate
    // downloadParakeetFile caller keeps the file transfer running.
    const std::string key(model.rawValue());
    auto state = state_;
    return state_->startOrJoin(state_, key, std::move(progress), cancellation,
                               [state, key, remote = parakeetRemoteURL(),
                                destination = modelsDirectory() / std::string(parakeetModelFile)](const platform::CancellationToken& transfer) {
      const ProgressCallback relay([state, key](double fraction) { state->report(key, fraction); });
      // get() blocks this queue thread until the file download ends and rethrows its failure,
      // which then fails the model download too.
      state->downloadFile(state, std::string(parakeetModelFile), remote, destination,
                          expectedBytes(TranscriptionModel::parakeetV3), relay, transfer).get();
      // 1.0 is reported only after the engine's prewarm has finished.
      state->parakeetEngine().prewarm().get();
      state->report(key, 1.0);
    });
  }
  // The voice-activity model comes along with the first Whisper model, in
  // the same work (so the Whisper download ends once both have), unless its
  // own download runs already. Its failure is logged and leaves the Whisper
  // file installed.
  std::weak_ptr<ModelStore> self = weak_from_this();
  // Weak, so that queued work does not keep the store alive; if the store is gone, this step is
  // skipped.
  auto alongside = [self](const platform::CancellationToken& transfer) {
    const auto store = self.lock();
    if (!store || store->isVoiceActivityInstalled()) return;
    const std::string file(voiceActivityModelFile);
    {
      std::lock_guard lock(store->state_->mutex);
      // A download of its own already running is left to finish on its own, not joined.
      if (store->state_->running.count(file) > 0) return;
    }
    try {
      // Fetched directly, outside startOrJoin, with no progress callback. Its std::exception
      // failures are caught, so the Whisper download still succeeds.
      FileDownloader(store->state_->httpClient(), store->state_->rulesFor(file))
          .download(store->voiceActivityRemoteURL(), store->voiceActivityModelURL(), voiceActivityKnownBytes, {},
                    transfer);
    } catch (const std::exception& error) {
      log(platform::LogLevel::warning, std::string("Download of ") + file + " failed: " + error.what());
    }
  };
  return state_->downloadFile(state_, std::string(*model.whisperFile()), *remoteURL(model), *localURL(model),
                              expectedBytes(model), std::move(progress), cancellation, alongside);
}

fs::path ModelStore::parakeetModelURL() const {
  const fs::path models = modelsDirectory();
  // The first name in parakeetModelFiles whose file carries the magic wins. Without one, the
  // default name is returned even when no file exists there.
  for (const std::string_view file : parakeetModelFiles) {
    if (ParakeetModelFile::hasMagic(models / std::string(file))) return models / std::string(file);
  }
  return models / std::string(parakeetModelFile);
}

std::string ModelStore::parakeetRemoteURL() const {
  return hubAddress() + "/" + std::string(parakeetRepository) + "/resolve/main/" + std::string(parakeetModelFile);
}

std::shared_future<void> ModelStore::downloadParakeetFile(ProgressCallback progress) {
  // The default token never cancels, so this caller keeps the transfer's waiting count above 0 for
  // as long as the download runs. No installed check comes first.
  return state_->downloadFile(state_, std::string(parakeetModelFile), parakeetRemoteURL(),
                              modelsDirectory() / std::string(parakeetModelFile), expectedBytes(TranscriptionModel::parakeetV3), std::move(progress),
                              platform::CancellationToken());
}

fs::path ModelStore::cleanupModelURL() const { return modelsDirectory() / std::string(cleanupModelFile); }

bool ModelStore::isCleanupInstalled() const { return isFileInstalled(cleanupModelFile); }

std::string ModelStore::cleanupRemoteURL() const {
  return hubAddress() + "/" + std::string(cleanupRepository) + "/resolve/main/" + std::string(cleanupModelFile);
}

std::shared_future<void> ModelStore::downloadCleanupModel(ProgressCallback progress,
                                                          const platform::CancellationToken& cancellation) {
  if (isCleanupInstalled()) {
    progress.report(1.0);
    std::promise<void> done;
    done.set_value();
    return done.get_future().share();
  }
  return state_->downloadFile(state_, std::string(cleanupModelFile), cleanupRemoteURL(), cleanupModelURL(),
                              cleanupExpectedBytes, std::move(progress), cancellation);
}

fs::path ModelStore::voiceActivityModelURL() const { return modelsDirectory() / std::string(voiceActivityModelFile); }

bool ModelStore::isVoiceActivityInstalled() const { return isFileInstalled(voiceActivityModelFile); }

std::string ModelStore::voiceActivityRemoteURL() const {
  return hubAddress() + "/" + std::string(voiceActivityRepository) + "/resolve/main/" +
         std::string(voiceActivityModelFile);
}

std::shared_future<void> ModelStore::downloadVoiceActivityModel(ProgressCallback progress,
                                                                const platform::CancellationToken& cancellation) {
  if (isVoiceActivityInstalled()) {
    progress.report(1.0);
    std::promise<void> done;
    done.set_value();
    return done.get_future().share();
  }
  return state_->downloadFile(state_, std::string(voiceActivityModelFile), voiceActivityRemoteURL(),
                              voiceActivityModelURL(), voiceActivityKnownBytes, std::move(progress), cancellation);
}

void ModelStore::importIfMissing(const fs::path& folder) const {
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  if (error) return;
  const fs::path models = modelsDirectory();
  for (const auto& entry : entries) {
    // Only .bin files are imported. Their format is not checked here, and an existing target is
    // never overwritten.
    if (entry.path().extension() != ".bin") continue;
    const fs::path target = models / entry.path().filename();
    if (fileExists(target)) continue;
    // Copied under a temporary name and renamed, so that an interrupted copy
    // never passes for an installed model.
    const fs::path partial = models / ("." + entry.path().filename().string() + ".import");
    std::error_code copyError;
    // overwrite_existing replaces a partial copy that an earlier interrupted import left behind.
    if (fs::copy_file(entry.path(), partial, fs::copy_options::overwrite_existing, copyError)) {
      // Mode 0600 is set before the rename, so the file is owner-only from the moment it has its
      // real name.
      fs::permissions(partial, fs::perms::owner_read | fs::perms::owner_write, copyError);
      if (!copyError) fs::rename(partial, target, copyError);
    }
    // On any failure the partial copy is removed and the next entry is tried, with nothing
    // reported.
    if (copyError) fs::remove(partial, copyError);
  }
}

std::string ModelStore::hubAddress() const {
  std::lock_guard lock(state_->mutex);
  return state_->hubAddress;
}

void ModelStore::setHubAddress(std::string address) {
  auto usable = usableHubAddress(address);
  // The refused address leaves the current hub address unchanged. Its user info is redacted before
  // it goes into the message.
  if (!usable) throw ModelDownloadError::invalidAddress(platform::redactUserInfo(address));
  std::lock_guard lock(state_->mutex);
  state_->hubAddress = std::move(*usable);
}

}  // namespace tolvane

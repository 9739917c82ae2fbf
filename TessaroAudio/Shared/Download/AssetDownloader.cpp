/*
 * Fetches a single file over HTTP to a fixed local path in one of two ways: the whole body is
 * loaded into memory and handed to a writer, or it is streamed into a hidden temporary file beside
 * the destination and handed to a mover. ensure creates the parent folder and picks the mode from
 * the descriptor's variant. Once the request starts, every failure path removes the temporary
 * file. fetchData only returns the body. A non-2xx status becomes AssetDownloader::Error.
 */
#include "TessaroAudio/Shared/Download/AssetDownloader.h"

#include "platform/files/AtomicWrite.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <system_error>

namespace tessaro::AssetDownloader {
namespace fs = std::filesystem;
namespace {

bool isSuccess(int status) { return status >= 200 && status <= 299; }

// Streams a 2xx body into a fresh temporary file beside the destination;
// other bodies are dropped.
class TemporaryFileDelegate final : public platform::HttpTransferDelegate {
public:
  explicit TemporaryFileDelegate(fs::path file) : file_(std::move(file)) {}
  ~TemporaryFileDelegate() override {
    if (handle_ >= 0) ::close(handle_);
  }
  // Non-2xx responses open no file, so didReceiveData accepts and discards their chunks. If the
  // open fails, the error is kept in error_ and the transfer is cancelled, so ensure can rethrow
  // the file error instead of the transport's.
  Disposition didReceiveResponse(const platform::HttpResponse& response) override {
    if (!isSuccess(response.statusCode)) return Disposition::allow;
    handle_ = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (handle_ < 0) {
      error_ = std::make_exception_ptr(std::system_error(errno, std::generic_category(), "Cannot create " + file_.string()));
      return Disposition::cancel;
    }
    return Disposition::allow;
  }
  // Returning false stops the transfer. Writes loop because write may store fewer bytes than asked
  // or be interrupted by a signal (EINTR), which is retried.
  bool didReceiveData(std::span<const std::byte> chunk) override {
    if (handle_ < 0) return true;
    const std::byte* data = chunk.data();
    size_t remaining = chunk.size();
    while (remaining > 0) {
      ssize_t count = ::write(handle_, data, remaining);
      if (count < 0 && errno == EINTR) continue;
      if (count < 0) {
        error_ = std::make_exception_ptr(std::system_error(errno, std::generic_category(), "Cannot write " + file_.string()));
        return false;
      }
      data += count;
      remaining -= static_cast<size_t>(count);
    }
    return true;
  }
  // ensure calls this before removing or moving the file so the descriptor is closed first;
  // resetting to -1 keeps the destructor from closing it again.
  void close() {
    if (handle_ >= 0) ::close(handle_);
    handle_ = -1;
  }
  std::exception_ptr error() const { return error_; }

private:
  fs::path file_;
  int handle_ = -1;
  std::exception_ptr error_;
};

platform::HttpRequest get(const std::string& url) {
  platform::HttpRequest request;
  request.url = url;
  return request;
}

}  // namespace

Error::Error(std::string description, int statusCode)
    : std::runtime_error("Unexpected response (status " + std::to_string(statusCode) + ") while downloading " +
                         description),
      description_(std::move(description)),
      statusCode_(statusCode) {}

void defaultDataWriter(const std::string& bytes, const fs::path& destination) {
  platform::writeFileAtomically(destination, std::string_view(bytes));
}

// symlink_status makes a dangling symlink at the destination count as present, so it is removed
// too; fs::remove throws on a non-empty directory.
void defaultFileMover(const fs::path& temporary, const fs::path& destination) {
  if (fs::exists(fs::symlink_status(destination))) fs::remove(destination);
  fs::rename(temporary, destination);
}

fs::path ensure(const Descriptor& descriptor, platform::HttpClient& session, const AppLogger& logger,
                const platform::CancellationToken& cancellation) {
  const auto& destination = descriptor.destinationURL;
  // symlink_status counts a dangling link as present, so a cached entry is kept even if its target
  // is gone.
  if (descriptor.skipIfExists && fs::exists(fs::symlink_status(destination))) return destination;
  fs::create_directories(destination.parent_path());
  logger.info("Downloading " + descriptor.description + "\u2026");
  if (auto* data = std::get_if<TransferMode::Data>(&descriptor.transferMode.value)) {
    auto loaded = session.load(get(descriptor.remoteURL), cancellation);
    if (!isSuccess(loaded.response.statusCode)) throw Error(descriptor.description, loaded.response.statusCode);
    data->writer(loaded.body, destination);
  } else {
    const auto& mover = std::get<TransferMode::File>(descriptor.transferMode.value).mover;
    // A random number in the hidden name keeps two concurrent downloads of one destination from
    // sharing a temporary file.
    std::random_device random;
    fs::path temporary = destination.parent_path() /
                         ("." + destination.filename().string() + "." + std::to_string(random()) + ".download");
    TemporaryFileDelegate delegate(temporary);
    platform::HttpResponse response;
    try {
      response = session.perform(get(descriptor.remoteURL), delegate, cancellation);
    } catch (...) {
      delegate.close();
      std::error_code ignored;
      fs::remove(temporary, ignored);
      // A delegate error is the cause of the cancellation, so it is rethrown in place of whatever
      // the transport threw.
      if (delegate.error()) std::rethrow_exception(delegate.error());
      throw;
    }
    delegate.close();
    if (!isSuccess(response.statusCode)) {
      // Nothing was written for a non-2xx status; removing with an error_code only clears a
      // leftover and does not fail when there is none.
      std::error_code ignored;
      fs::remove(temporary, ignored);
      throw Error(descriptor.description, response.statusCode);
    }
    try {
      mover(temporary, destination);
    } catch (...) {
      // A failing mover must not leave the hidden temporary file behind.
      std::error_code ignored;
      fs::remove(temporary, ignored);
      throw;
    }
  }
  logger.info("Cached " + descriptor.description + " at " + destination.string());
  return destination;
}

std::string fetchData(const std::string& url, const std::string& description, platform::HttpClient& session,
                      const AppLogger& logger, const platform::CancellationToken& cancellation) {
  // Unlike ensure, this logs at debug level, writes nothing to disk and moves the body out of the
  // response.
  logger.debug("Fetching " + description + " from " + url);
  auto loaded = session.load(get(url), cancellation);
  if (!isSuccess(loaded.response.statusCode)) throw Error(description, loaded.response.statusCode);
  return std::move(loaded.body);
}

}  // namespace tessaro::AssetDownloader

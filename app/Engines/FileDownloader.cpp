#include "app/Engines/FileDownloader.h"

#include "app/Engines/ModelDownloadError.h"
#include "platform/http/Url.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tolvane {

namespace {

// Enough of the body to tell a web page from a model file: the model formats
// start with binary magic numbers, a page with markup after some blanks.
constexpr std::size_t sniffBytes = 512;

bool isAllowedAddress(const std::string& address) {
  const auto url = platform::Url::parse(address);
  if (!url) return false;
  return url->scheme == "https" || (url->scheme == "http" && url->isLoopback());
}

bool startsWithMarkup(std::string_view head) {
  const auto first = std::find_if(head.begin(), head.end(), [](char c) { return !std::isspace(static_cast<unsigned char>(c)); });
  return first != head.end() && *first == '<';
}

bool isHtmlContentType(const std::optional<std::string>& contentType) {
  if (!contentType) return false;
  std::string lower(*contentType);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.find("text/html") != std::string::npos;
}

std::string sentence(std::string text) {
  if (text.empty()) return "the connection failed.";
  if (text.back() != '.') text += '.';
  return text;
}

constexpr std::string_view temporaryInfix = ".download-";
constexpr std::size_t temporarySuffixLength = 6;  // the letters and digits mkostemp puts for "XXXXXX"

// ".<file>.download-XXXXXX", as TemporaryFile names its files.
bool isTemporaryFileName(std::string_view name) {
  const std::size_t tail = temporaryInfix.size() + temporarySuffixLength;
  if (name.size() < 2 + tail || name.front() != '.') return false;
  if (name.substr(name.size() - tail, temporaryInfix.size()) != temporaryInfix) return false;
  const std::string_view suffix = name.substr(name.size() - temporarySuffixLength);
  return std::all_of(suffix.begin(), suffix.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// A private temporary file in the destination's folder, so that the final
// rename stays on one file system and is atomic. Removed on destruction
// unless kept.
class TemporaryFile {
public:
  explicit TemporaryFile(const std::filesystem::path& destination, const std::string& name) {
    std::string pattern =
        (destination.parent_path() / ("." + destination.filename().string() + std::string(temporaryInfix) + "XXXXXX"))
            .string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    fd_ = ::mkostemp(buffer.data(), O_CLOEXEC);  // mode 0600
    if (fd_ < 0) throw ModelDownloadError::fileSystem(name, std::strerror(errno));
    path_ = buffer.data();
  }
  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!kept_) ::unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // False when the write failed; errno tells why.
  bool write(const std::byte* data, std::size_t size) {
    while (size > 0) {
      const ssize_t written = ::write(fd_, data, size);
      if (written < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      data += written;
      size -= static_cast<std::size_t>(written);
    }
    return true;
  }

  // Flushes the bytes to disk, closes the file and renames it to
  // `destination`, replacing whatever was there in one step.
  void moveTo(const std::filesystem::path& destination, const std::string& name) {
    if (::fsync(fd_) != 0 || ::close(fd_) != 0) {
      fd_ = -1;
      throw ModelDownloadError::fileSystem(name, std::strerror(errno));
    }
    fd_ = -1;
    if (::rename(path_.c_str(), destination.c_str()) != 0) throw ModelDownloadError::fileSystem(name, std::strerror(errno));
    kept_ = true;
  }

private:
  std::string path_;
  int fd_ = -1;
  bool kept_ = false;
};

class Transfer final : public platform::HttpTransferDelegate {
public:
  Transfer(TemporaryFile& file, std::int64_t expectedBytes, const ProgressCallback& progress,
           const std::optional<ModelFileFormat>& format)
      : file_(file), expectedBytes_(expectedBytes), progress_(progress), format_(format) {}

  Disposition didReceiveResponse(const platform::HttpResponse& response) override {
    response_ = response;
    if (!isSuccess(response.statusCode) || isHtmlContentType(response.headers.value("Content-Type"))) {
      refused_ = true;
      return Disposition::cancel;
    }
    return Disposition::allow;
  }

  bool didReceiveData(std::span<const std::byte> chunk) override {
    if (head_.size() < sniffBytes) {
      const auto take = std::min(chunk.size(), sniffBytes - head_.size());
      head_.append(reinterpret_cast<const char*>(chunk.data()), take);
      if (startsWithMarkup(head_)) {
        refused_ = true;
        return false;
      }
      // Bytes of another kind of file: no use fetching the rest of it.
      if (format_ && head_.size() >= format_->magic.size() && format_->problem(head_, format_->minimumBytes())) {
        refused_ = true;
        return false;
      }
    }
    if (!file_.write(chunk.data(), chunk.size())) {
      writeError_ = errno;
      return false;
    }
    received_ += static_cast<std::int64_t>(chunk.size());
    report();
    return true;
  }

  bool willRedirect(const platform::HttpResponse&, platform::HttpRequest& next) override {
    return isAllowedAddress(next.url);
  }

  static bool isSuccess(int status) { return status >= 200 && status <= 299 && status != 206; }

  const platform::HttpResponse& response() const { return response_; }
  std::int64_t received() const { return received_; }
  bool refused() const { return refused_; }
  int writeError() const { return writeError_; }
  const std::string& head() const { return head_; }
  bool looksLikePage() const { return isHtmlContentType(response_.headers.value("Content-Type")) || startsWithMarkup(head_); }

private:
  void report() const {
    std::int64_t total = response_.expectedContentLength;
    if (total < 1) total = expectedBytes_;
    if (total < 1) return;
    progress_.report(std::min(static_cast<double>(received_) / static_cast<double>(total),
                              FileDownloader::maximumReportedFraction));
  }

  TemporaryFile& file_;
  const std::int64_t expectedBytes_;
  const ProgressCallback& progress_;
  const std::optional<ModelFileFormat>& format_;
  platform::HttpResponse response_;
  std::string head_;
  std::int64_t received_ = 0;
  bool refused_ = false;
  int writeError_ = 0;
};

}  // namespace

void FileDownloader::download(const std::string& from, const std::filesystem::path& to, std::int64_t expectedBytes,
                              const ProgressCallback& progress, const platform::CancellationToken& cancellation) {
  if (used_) throw std::logic_error("FileDownloader is used for one download only");
  used_ = true;
  const std::string name = to.filename().string();
  if (!isAllowedAddress(from)) throw ModelDownloadError::invalidAddress(from);

  TemporaryFile file(to, name);
  Transfer transfer(file, expectedBytes, progress, rules_.format);
  platform::HttpRequest request;
  request.url = from;
  request.idleTimeout = rules_.idleTimeout;

  platform::HttpResponse response;
  try {
    response = http_.perform(request, transfer, cancellation);
  } catch (const platform::HttpError& error) {
    // A refusal of ours or a failed write ends the transfer as "cancelled";
    // say what actually happened.
    if (transfer.writeError() != 0) throw ModelDownloadError::fileSystem(name, std::strerror(transfer.writeError()));
    if (!transfer.refused()) {
      if (cancellation.isCancelled()) throw ModelDownloadError::cancelled(name);
      if (error.kind() == platform::HttpError::Kind::timedOut)
        throw ModelDownloadError::stalled(name, rules_.idleTimeout.count());
      throw ModelDownloadError::transferFailed(name, sentence(error.what()));
    }
    response = transfer.response();
  }

  if (!Transfer::isSuccess(response.statusCode)) throw ModelDownloadError::httpStatus(name, response.statusCode);
  if (transfer.looksLikePage()) throw ModelDownloadError::htmlPage(name);
  // The leading bytes first: a transfer refused for them stopped early.
  if (rules_.format && !transfer.head().empty()) {
    if (const auto problem = rules_.format->problem(transfer.head(), rules_.format->minimumBytes()))
      throw ModelDownloadError::notAModel(name, *problem);
  }
  if (transfer.received() == 0) throw ModelDownloadError::emptyFile(name);
  if (response.expectedContentLength >= 0 && transfer.received() != response.expectedContentLength)
    throw ModelDownloadError::sizeMismatch(name, response.expectedContentLength, transfer.received());
  // Without a length or chunked framing the body ends where the connection
  // closes, so a cut-short file would pass for a whole one and stay
  // installed for good.
  if (!response.bodyEndIsFramed)
    throw ModelDownloadError::transferFailed(
        name, "the server did not mark where the file ends, so a cut-short file cannot be told from a whole one.");
  // A whole answer can still be far too short for the model.
  if (rules_.format) {
    if (const auto problem = rules_.format->problem(transfer.head(), transfer.received()))
      throw ModelDownloadError::notAModel(name, *problem);
  }

  file.moveTo(to, name);
}

void FileDownloader::removeLeftovers(const std::filesystem::path& folder, std::filesystem::file_time_type before) {
  std::error_code error;
  std::filesystem::directory_iterator entries(folder, error);
  if (error) return;
  for (const auto& entry : entries) {
    if (!isTemporaryFileName(entry.path().filename().string())) continue;
    std::error_code entryError;
    if (!entry.is_regular_file(entryError) || entry.is_symlink(entryError) || entryError) continue;
    const auto written = entry.last_write_time(entryError);
    if (entryError || written >= before) continue;
    std::filesystem::remove(entry.path(), entryError);
  }
}

}  // namespace tolvane

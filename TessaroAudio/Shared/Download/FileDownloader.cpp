/*
 * Downloads model files with resume, validation and retries. ensure skips files already present,
 * writes zero-size files locally and otherwise calls download, which runs attempts through
 * RetryPolicy::withRetry. Each attempt uses the .partial file and its .etag validator file to
 * decide whether to resume with Range/If-Range, then streams into the partial file through
 * streamDownload. It checks the status, then validateDownloadedArtifact checks content type, HTML
 * markup and size before the partial file is renamed into place. fetchData does the same for small
 * bodies held in memory.
 */
#include "TessaroAudio/Shared/Download/FileDownloader.h"

#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/Shared/Download/DomainError.h"
#include "TessaroAudio/Shared/Download/DownloadError.h"
#include "TessaroAudio/Shared/Download/HFClient.h"
#include "TessaroAudio/Shared/Download/ModelCache.h"
#include "TessaroAudio/Shared/Download/ModelRegistry.h"
#include "TessaroAudio/Shared/Download/RetryPolicy.h"
#include "TessaroAudio/Shared/Download/StreamingDownloadDelegate.h"
#include "platform/files/AtomicWrite.h"
#include "platform/folders/Folders.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <random>

namespace tessaro::FileDownloader {
namespace fs = std::filesystem;
namespace {

const AppLogger& logger() {
  static const AppLogger instance("DownloadUtils");
  return instance;
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// All-whitespace input returns empty, which download treats as having no validator.
std::string trim(const std::string& text) {
  auto begin = text.find_first_not_of(" \t\r\n\v\f");
  if (begin == std::string::npos) return {};
  return text.substr(begin, text.find_last_not_of(" \t\r\n\v\f") - begin + 1);
}

std::optional<std::string> readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// 32 random uppercase hex digits in 8-4-4-4-12 groups, used only to give a temporary partial file
// a unique name.
std::string freshUuid() {
  std::random_device device;
  std::uniform_int_distribution<int> digit(0, 15);
  std::string uuid;
  for (int i = 0; i < 32; ++i) {
    if (i == 8 || i == 12 || i == 16 || i == 20) uuid += '-';
    uuid += "0123456789ABCDEF"[digit(device)];
  }
  return uuid;
}

bool isSuccess(int status) { return status >= 200 && status <= 299; }

// With a Retry-After hint the rate-limit error is wrapped so RetryPolicy waits that long; without
// one the plain error is thrown.
[[noreturn]] void throwRateLimited(const platform::HttpResponse& response, const std::string& message) {
  auto error = DownloadError::rateLimited(response.statusCode, message);
  if (auto hint = HFClient::retryAfter(response))
    throw RetryPolicy::RetryAfterHint(std::make_exception_ptr(error), *hint);
  throw error;
}

// HTTP failures become downloadFailed wrapping a DomainError in the "HTTP" domain, with the status
// as the code.
DownloadError httpFailure(const std::string& path, int status) {
  return DownloadError::downloadFailed(path, std::make_exception_ptr(DomainError(DomainError::httpDomain, status)));
}

// The full length is the number after the last "/" in Content-Range: "bytes 1000-1999/5000" gives
// 5000, while "*" or trailing text fall through. Otherwise Content-Length is used, plus the resume
// offset only for a 206: offset 1000 and length 4000 give 5000.
std::optional<std::int64_t> declaredTotal(const platform::HttpResponse& response, std::int64_t resumeOffset) {
  if (auto range = response.headers.value("Content-Range")) {
    auto slash = range->rfind('/');
    if (slash != std::string::npos && slash + 1 < range->size() &&
        std::isdigit(static_cast<unsigned char>((*range)[slash + 1]))) {
      char* end = nullptr;
      long long total = std::strtoll(range->c_str() + slash + 1, &end, 10);
      if (*end == '\0') return total;
    }
  }
  std::int64_t total = 0;
  // A length no file can have (the sum leaves the 64-bit range) declares nothing.
  if (response.expectedContentLength >= 0 &&
      !__builtin_add_overflow(response.statusCode == 206 ? resumeOffset : 0, response.expectedContentLength, &total))
    return total;
  return std::nullopt;
}

}  // namespace

// The extension is appended, not substituted: "a.bin.partial" gets "a.bin.partial.etag".
fs::path validatorFile(const fs::path& partialFile) { return fs::path(partialFile.string() + ".etag"); }

// Missing or unreadable files count as 0 bytes, which download treats as nothing to resume.
std::int64_t fileSize(const fs::path& file) {
  std::error_code error;
  auto size = fs::file_size(file, error);
  return error ? 0 : static_cast<std::int64_t>(size);
}

void clearPartialDownload(const fs::path& partialFile) {
  std::error_code ignored;
  fs::remove(partialFile, ignored);
  fs::remove(validatorFile(partialFile), ignored);
}

// Weak ETags (prefixed "W/") are skipped because If-Range requires a strong validator;
// Last-Modified is the fallback.
std::optional<std::string> resumeValidator(const platform::HttpResponse& response) {
  if (auto etag = response.headers.value("ETag"); etag && etag->rfind("W/", 0) != 0) return etag;
  if (auto modified = response.headers.value("Last-Modified")) return modified;
  return std::nullopt;
}

// Keeps letters, digits and the characters allowed in a URL path, slash included so folder
// separators survive. Every other byte, including each byte of a multi-byte UTF-8 character,
// becomes %XX: a space becomes %20.
std::string percentEncodePath(const std::string& path) {
  static const std::string allowed = "-._~!$&'()*+,;=:@/";
  std::string out;
  for (unsigned char c : path) {
    if (std::isalnum(c) || allowed.find(static_cast<char>(c)) != std::string::npos) {
      out += static_cast<char>(c);
    } else {
      static const char* hex = "0123456789ABCDEF";
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// Throws invalidArtifact on an HTML Content-Type, an empty file, HTML in the first 512 bytes or a
// size different from the listed size. With no listed size, it also throws when the length differs
// from the response's declared total, or when that total is unknown and the body end was not
// framed. A null response skips the header and declared-length checks.
void validateDownloadedArtifact(const fs::path& file, const platform::HttpResponse* response, const std::string& path,
                                std::int64_t expectedSize, std::int64_t resumeOffset) {
  if (response) {
    if (auto type = response->headers.value("Content-Type")) {
      auto lowered = lower(*type);
      if (lowered.find("text/html") != std::string::npos)
        throw DownloadError::invalidArtifact(path, "server returned Content-Type: " + lowered);
    }
  }
  std::error_code error;
  auto size = fs::file_size(file, error);
  if (error || size == 0) throw DownloadError::invalidArtifact(path, "empty file");
  if (std::ifstream in{file, std::ios::binary}) {
    std::string head(512, '\0');
    in.read(head.data(), 512);
    head.resize(static_cast<size_t>(in.gcount()));
    if (HFClient::looksLikeHTML(head))
      throw DownloadError::invalidArtifact(path, "response body begins with HTML markup");
  }
  auto actual = static_cast<std::int64_t>(size);
  if (expectedSize >= 1 && actual != expectedSize)
    throw DownloadError::invalidArtifact(path, "size mismatch (expected " + std::to_string(expectedSize) +
                                                   " bytes, got " + std::to_string(actual) + ")");
  if (expectedSize < 1 && response) {
    // Without a listed size the response is the only authority on length.
    if (auto total = declaredTotal(*response, resumeOffset)) {
      if (*total != actual)
        throw DownloadError::invalidArtifact(path, "size mismatch (expected " + std::to_string(*total) +
                                                       " bytes, got " + std::to_string(actual) + ")");
    } else if (!response->bodyEndIsFramed) {
      throw DownloadError::invalidArtifact(path, "size unknown; cannot tell a complete file from a cut one");
    }
  }
}

// Each call gets its own transfer cancellation source and HTTP client; the caller's token reaches
// the delegate only while the registration lives.
platform::HttpResponse streamDownload(const platform::HttpRequest& request, const fs::path& destination,
                                      std::int64_t resumeOffset, const std::string& path, std::int64_t minStallBytes,
                                      double stallWindow, const std::optional<platform::HttpConfiguration>& configuration,
                                      const ByteCallback& onProgress, const ResponseCallback& onResponse,
                                      const platform::CancellationToken& cancellation) {
  auto delegate = std::make_shared<StreamingDownloadDelegate>(destination, resumeOffset, path, minStallBytes,
                                                              stallWindow, onProgress, onResponse);
  auto transfer = std::make_shared<platform::CancellationSource>();
  auto registration = cancellation.onCancel([delegate] { delegate->cancelByCaller(); });
  if (!delegate->attach(transfer)) throw platform::CancellationError();
  auto session = platform::createHttpClient(configuration.value_or(HFClient::sessionConfiguration()));
  platform::HttpResponse response;
  std::exception_ptr transportError;
  try {
    response = session->perform(request, *delegate, transfer->token());
  } catch (...) {
    transportError = std::current_exception();
  }
  // The registration is dropped before completion so a late caller cancel cannot reach the
  // finished delegate.
  registration.reset();
  // An error the delegate returns from complete() takes precedence over the transport's, since the
  // delegate may have cancelled the transfer itself.
  if (auto replaced = delegate->complete()) std::rethrow_exception(replaced);
  if (transportError) std::rethrow_exception(transportError);
  return response;
}

fs::path download(const platform::HttpRequest& request, const std::string& path, std::int64_t expectedSize,
                  const std::optional<fs::path>& partialFile, const ByteCallback& onProgress, int maxAttempts,
                  double minBackoff, const DownloadConfig& config,
                  const std::optional<platform::HttpConfiguration>& configuration,
                  const platform::CancellationToken& cancellation) {
  // Without a given partial path, a fresh name in the temporary folder is used, so nothing can be
  // resumed across calls.
  const fs::path partial =
      partialFile.value_or(platform::XdgFolders::shared().temporary() / (freshUuid() + ".partial"));
  const fs::path validator = validatorFile(partial);
  auto attempt = [&](int number) -> fs::path {
    // Checked on every attempt, so offline mode switched on between retries stops the next one.
    if (HFClient::offlineMode()) throw DownloadError::networkDisabled("download(" + path + ")");
    platform::HttpRequest current = request;
    const std::int64_t existing = fileSize(partial);
    std::int64_t start = 0;
    auto storedValidator = readText(validator);
    // Without a validator, a leftover partial file cannot be matched to the server's current file,
    // so it is discarded.
    if (!storedValidator) {
      if (existing >= 1) clearPartialDownload(partial);
    } else if (auto value = trim(*storedValidator); existing >= 1) {
      if (value.empty()) {
        clearPartialDownload(partial);
      } else if (expectedSize < 1 || existing < expectedSize) {
        // E.g. 3000 of 10000 bytes sends "Range: bytes=3000-". If-Range makes the server send the
        // whole file instead if it changed.
        current.headers.set("Range", "bytes=" + std::to_string(existing) + "-");
        current.headers.set("If-Range", value);
        logger().info("Resuming " + path + " from byte " + std::to_string(existing) + " (attempt " +
                      std::to_string(number) + ")");
        start = existing;
      } else {
        // A partial file already at the listed size may be complete: if it passes validation, it
        // is returned without any request.
        try {
          validateDownloadedArtifact(partial, nullptr, path, expectedSize);
          std::error_code ignored;
          fs::remove(validator, ignored);
          return partial;
        } catch (const DownloadError&) {
          clearPartialDownload(partial);
        }
      }
    }
    // Only a full 2xx, non-206 response starts a new file, so only then is the validator
    // rewritten, or removed when the response offers none.
    auto onResponse = [&](const platform::HttpResponse& response) {
      if (response.statusCode == 206 || !isSuccess(response.statusCode)) return;
      if (auto value = resumeValidator(response)) {
        try {
          platform::writeFileAtomically(validator, *value);
        } catch (const std::exception&) {
          // Without a validator the partial file is simply not resumed.
        }
      } else {
        std::error_code ignored;
        fs::remove(validator, ignored);
      }
    };
    auto response = streamDownload(current, partial, start, path, config.minStallBytes, config.stallWindow,
                                   configuration, onProgress, onResponse, cancellation);
    const int status = response.statusCode;
    // 429 and 503 are treated as rate limiting so withRetry can honour a Retry-After hint.
    if (status == 429 || status == 503)
      throwRateLimited(response, "Rate limited while downloading " + path + " (HTTP " + std::to_string(status) + ")");
    if (status == 416) {
      // 416 means the stored range no longer fits the file, so the partial data is dropped and the
      // retry starts from zero.
      clearPartialDownload(partial);
      throw DownloadError::invalidArtifact(path, "server rejected resume range (416)");
    }
    if (!isSuccess(status)) throw httpFailure(path, status);
    try {
      validateDownloadedArtifact(partial, &response, path, expectedSize, start);
    } catch (...) {
      // A failed check deletes the partial file and its validator, so the next attempt downloads
      // from scratch instead of resuming bad data.
      clearPartialDownload(partial);
      throw;
    }
    std::error_code ignored;
    // The validator is only needed while the file is still partial.
    fs::remove(validator, ignored);
    return partial;
  };
  // Each retry re-enters attempt, which re-reads the partial file and validator to decide how to
  // resume.
  return RetryPolicy::withRetry(path, maxAttempts, minBackoff, logger(), attempt, cancellation);
}

Outcome ensure(const RemoteFile& file, const std::string& repo, const fs::path& destination,
               bool recoveringBlockedPaths, const DownloadConfig& config,
               const std::optional<platform::HttpConfiguration>& configuration, const ByteCallback& onBytes,
               const platform::CancellationToken& cancellation) {
  // Existing destinations, dangling symlinks included, are never downloaded again.
  if (fs::exists(fs::symlink_status(destination))) return Outcome::alreadyPresent;
  if (recoveringBlockedPaths) {
    ModelCache::createDirectoryRobustly(destination.parent_path());
  } else {
    fs::create_directories(destination.parent_path());
  }
  // A listed size of 0 is written locally without a request, since validation would reject an
  // empty download.
  if (file.size == 0) {
    std::ofstream empty(destination, std::ios::binary);
    if (!empty) throw std::system_error(errno, std::generic_category(), "Cannot create " + destination.string());
    return Outcome::createdEmpty;
  }
  platform::HttpRequest request;
  request.url = ModelRegistry::resolveModel(repo, percentEncodePath(file.path));
  request.idleTimeout = std::chrono::duration<double>(config.timeout);
  HFClient::authorize(request);
  // Four attempts with a 1-second minimum back-off. The partial file sits beside the destination,
  // so an interrupted download resumes on the next ensure.
  auto partial = download(request, file.path, file.size, fs::path(destination.string() + ".partial"), onBytes, 4, 1.0,
                          config, configuration, cancellation);
  std::error_code ignored;
  // Anything that appeared at the destination meanwhile is removed first so the rename can take
  // its place.
  if (fs::exists(fs::symlink_status(destination))) fs::remove_all(destination, ignored);
  fs::rename(partial, destination);
  return Outcome::downloaded;
}

// The in-memory counterpart of one download attempt. It uses the same offline check, authorization
// and rate-limit and HTTP error mapping, plus the HTML and empty-body checks, but has no size
// check and no resume.
std::string fetchDataOnce(platform::HttpClient& session, const std::string& url, const std::string& description,
                          const platform::CancellationToken& cancellation) {
  if (HFClient::offlineMode()) throw DownloadError::networkDisabled("fetchFile(" + description + ")");
  platform::HttpRequest request;
  request.url = url;
  request.idleTimeout = std::chrono::duration<double>(1800.0);
  HFClient::authorize(request);
  auto loaded = session.load(request, cancellation);
  const int status = loaded.response.statusCode;
  if (status == 429 || status == 503)
    throwRateLimited(loaded.response,
                     "Rate limited while fetching " + description + " (HTTP " + std::to_string(status) + ")");
  if (!isSuccess(status)) throw httpFailure(description, status);
  if (auto type = loaded.response.headers.value("Content-Type"); type && lower(*type).find("text/html") != std::string::npos)
    throw DownloadError::invalidArtifact(description, "server returned Content-Type: " + lower(*type));
  if (loaded.body.empty()) throw DownloadError::invalidArtifact(description, "empty file");
  if (HFClient::looksLikeHTML(loaded.body))
    throw DownloadError::invalidArtifact(description, "response body begins with HTML markup");
  return std::move(loaded.body);
}

std::string fetchData(const std::string& url, const std::string& description, int maxAttempts, double minBackoff,
                      const std::optional<platform::HttpConfiguration>& configuration,
                      const platform::CancellationToken& cancellation) {
  // A given configuration gets its own client, held in own for the whole call; otherwise the
  // shared session is used.
  std::shared_ptr<platform::HttpClient> own;
  if (configuration) own = platform::createHttpClient(*configuration);
  platform::HttpClient& session = own ? *own : HFClient::session();
  return RetryPolicy::withRetry(
      description, maxAttempts, minBackoff, logger(),
      [&](int) { return fetchDataOnce(session, url, description, cancellation); }, cancellation);
}

}  // namespace tessaro::FileDownloader

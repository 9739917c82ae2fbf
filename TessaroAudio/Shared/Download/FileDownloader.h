#pragma once
// Single files from the model hub to disk: streamed into a partial file next
// to the destination, with the server's validator beside it, resumed with a
// range request on the next attempt or run, checked (HTML, content type, size)
// and moved into place. All operations block the calling thread; call them
// from a worker thread. Cancelling `cancellation` ends them promptly.
//
// Files of a destination D: D (complete), "D.partial" (the body so far) and
// "D.partial.etag" (the validator of the response that started the partial
// file). A partial file without a readable, non-empty validator is never
// resumed.

#include "TessaroAudio/Shared/Download/DownloadConfig.h"
#include "TessaroAudio/Shared/Download/RemoteFile.h"
#include "platform/http/HttpClient.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tessaro::FileDownloader {

enum class Outcome { alreadyPresent, createdEmpty, downloaded };

// (bytes written so far, expected total or -1), after every received chunk.
using ByteCallback = std::function<void(std::int64_t bytesWritten, std::int64_t expectedTotal)>;
using ResponseCallback = std::function<void(const platform::HttpResponse&)>;

// Makes one listed file of `repo` present at `destination`. Throws the last
// attempt's error; the partial file stays for the next call to resume.
Outcome ensure(const RemoteFile& file, const std::string& repo, const std::filesystem::path& destination,
               bool recoveringBlockedPaths, const DownloadConfig& config,
               const std::optional<platform::HttpConfiguration>& configuration, const ByteCallback& onBytes,
               const platform::CancellationToken& cancellation = {});

// Fetches `request` into the partial file with up to `maxAttempts` attempts;
// returns the complete, validated partial file. `expectedSize` below 1 means
// unknown. Without `partialFile`, a fresh "<uuid>.partial" in the temporary
// folder.
std::filesystem::path download(const platform::HttpRequest& request, const std::string& path,
                               std::int64_t expectedSize, const std::optional<std::filesystem::path>& partialFile,
                               const ByteCallback& onProgress, int maxAttempts, double minBackoff,
                               const DownloadConfig& config,
                               const std::optional<platform::HttpConfiguration>& configuration,
                               const platform::CancellationToken& cancellation = {});

// One transfer into `destination` (a 206 appends after `resumeOffset`, any
// other 2xx rewrites the file); returns the response once the body is
// written, or dropped for a non-2xx status.
platform::HttpResponse streamDownload(const platform::HttpRequest& request, const std::filesystem::path& destination,
                                      std::int64_t resumeOffset, const std::string& path,
                                      std::int64_t minStallBytes, double stallWindow,
                                      const std::optional<platform::HttpConfiguration>& configuration,
                                      const ByteCallback& onProgress, const ResponseCallback& onResponse,
                                      const platform::CancellationToken& cancellation = {});

// A small file in memory, with the same checks and retries.
std::string fetchData(const std::string& url, const std::string& description, int maxAttempts, double minBackoff,
                      const std::optional<platform::HttpConfiguration>& configuration,
                      const platform::CancellationToken& cancellation = {});

// One attempt of fetchData on `session`.
std::string fetchDataOnce(platform::HttpClient& session, const std::string& url, const std::string& description,
                          const platform::CancellationToken& cancellation = {});

// Throws DownloadError::invalidArtifact for an HTML content type, an empty
// file, an HTML body or a size other than `expectedSize` (when ≥ 1). With a
// response and no expected size, the size the response declared must match,
// and a body whose end was not framed by the protocol is refused: a cut
// connection must not pass for a complete file.
void validateDownloadedArtifact(const std::filesystem::path& file, const platform::HttpResponse* response,
                                const std::string& path, std::int64_t expectedSize, std::int64_t resumeOffset = 0);

// The strong "ETag", else "Last-Modified", else nullopt.
std::optional<std::string> resumeValidator(const platform::HttpResponse& response);
// 0 when the size cannot be read.
std::int64_t fileSize(const std::filesystem::path& file);
// Removes the partial file and its validator; failures are ignored.
void clearPartialDownload(const std::filesystem::path& partialFile);
std::filesystem::path validatorFile(const std::filesystem::path& partialFile);

// The file path percent-encoded with the characters allowed in a URL path.
std::string percentEncodePath(const std::string& path);

}  // namespace tessaro::FileDownloader

/*
 * Named constructors for each DownloadError kind. Each one composes the user-facing what() text
 * and fills only the fields its case carries. The rest keep their defaults: status 0, empty
 * subject and detail, window 0, an empty missing list and no underlying error.
 */
#include "TessaroAudio/Shared/Download/DownloadError.h"

#include "TessaroAudio/Shared/Download/DomainError.h"

#include <cmath>

namespace tessaro {

DownloadError DownloadError::rateLimited(int statusCode, std::string message) {
  // Only rateLimited sets statusCode_; every other kind reports 0.
  DownloadError error(Kind::rateLimited, "Hugging Face rate limit encountered: " + message);
  error.statusCode_ = statusCode;
  error.detail_ = std::move(message);
  return error;
}

DownloadError DownloadError::downloadFailed(std::string path, std::exception_ptr underlying) {
  // The underlying error is put into the text through describe, so a null pointer reads "Unknown
  // error".
  DownloadError error(Kind::downloadFailed, "Failed to download " + path + ": " + describe(underlying));
  error.subject_ = std::move(path);
  error.underlying_ = std::move(underlying);
  return error;
}

DownloadError DownloadError::modelNotFound(std::string path) {
  DownloadError error(Kind::modelNotFound, "Model file not found: " + path);
  error.subject_ = std::move(path);
  return error;
}

DownloadError DownloadError::htmlErrorResponse(std::string path, std::string snippet) {
  DownloadError error(Kind::htmlErrorResponse, "HuggingFace returned HTML instead of JSON for " + path +
                                                   " (rate limit or server issue): " + snippet);
  error.subject_ = std::move(path);
  error.detail_ = std::move(snippet);
  return error;
}

DownloadError DownloadError::invalidArtifact(std::string path, std::string reason) {
  DownloadError error(Kind::invalidArtifact,
                      "Downloaded artifact for " + path + " is invalid (" + reason + "); refusing to cache it.");
  error.subject_ = std::move(path);
  error.detail_ = std::move(reason);
  return error;
}

DownloadError DownloadError::stalled(std::string path, double windowSeconds) {
  // Truncated before printing, so 120.9 shows as "120s"; window_ keeps the exact value.
  auto whole = static_cast<long long>(std::trunc(windowSeconds));
  DownloadError error(Kind::stalled, "Download of " + path + " stalled (no meaningful progress for " +
                                         std::to_string(whole) + "s); cancelled for retry.");
  error.subject_ = std::move(path);
  error.window_ = windowSeconds;
  return error;
}

DownloadError DownloadError::networkDisabled(std::string operation) {
  DownloadError error(Kind::networkDisabled, "TessaroAudio offline mode: " + operation + " blocked");
  error.subject_ = std::move(operation);
  return error;
}

DownloadError DownloadError::modelMissing(std::string repo, std::vector<std::string> missing) {
  std::string joined;
  // Names are joined by ", " with no leading separator: {"a.bin", "b.bin"} gives "a.bin, b.bin",
  // and an empty list leaves nothing after the colon.
  for (const auto& name : missing) joined += (joined.empty() ? "" : ", ") + name;
  DownloadError error(Kind::modelMissing,
                      "TessaroAudio offline mode: required models missing for " + repo + ": " + joined);
  error.subject_ = std::move(repo);
  error.missing_ = std::move(missing);
  return error;
}

// Carries no subject, detail or status.
DownloadError DownloadError::invalidResponse() {
  return DownloadError(Kind::invalidResponse, "Received an invalid response from Hugging Face.");
}

}  // namespace tessaro

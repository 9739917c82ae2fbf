#pragma once
// The one error type of the download layer. what() is the user-facing text.

#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessaro {

class DownloadError : public std::runtime_error {
public:
  enum class Kind {
    rateLimited,
    downloadFailed,
    modelNotFound,
    htmlErrorResponse,
    invalidArtifact,
    stalled,
    networkDisabled,
    modelMissing,
    invalidResponse,
  };

  // "Hugging Face rate limit encountered: " + message (the status is not printed).
  static DownloadError rateLimited(int statusCode, std::string message);
  // "Failed to download " + path + ": " + the underlying error's description.
  static DownloadError downloadFailed(std::string path, std::exception_ptr underlying);
  static DownloadError modelNotFound(std::string path);
  // The snippet is at most the first 100 characters of the body.
  static DownloadError htmlErrorResponse(std::string path, std::string snippet);
  static DownloadError invalidArtifact(std::string path, std::string reason);
  // The window is printed in whole seconds, truncated.
  static DownloadError stalled(std::string path, double windowSeconds);
  static DownloadError networkDisabled(std::string operation);
  static DownloadError modelMissing(std::string repo, std::vector<std::string> missing);
  static DownloadError invalidResponse();

  Kind kind() const { return kind_; }
  int statusCode() const { return statusCode_; }
  // The path, operation or repository the case carries.
  const std::string& subject() const { return subject_; }
  // The message, snippet or reason the case carries.
  const std::string& detail() const { return detail_; }
  double window() const { return window_; }
  const std::vector<std::string>& missing() const { return missing_; }
  std::exception_ptr underlying() const { return underlying_; }

private:
  DownloadError(Kind kind, std::string text) : std::runtime_error(std::move(text)), kind_(kind) {}

  Kind kind_;
  int statusCode_ = 0;
  std::string subject_;
  std::string detail_;
  double window_ = 0;
  std::vector<std::string> missing_;
  std::exception_ptr underlying_;
};

}  // namespace tessaro

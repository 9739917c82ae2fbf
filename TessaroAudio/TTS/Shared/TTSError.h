#pragma once
// The common synthesis error. what() is the exact text shown to callers.

#include <stdexcept>
#include <string>

namespace tessaro {

class TTSError : public std::runtime_error {
public:
  enum class Kind { downloadFailed, corruptedModel, modelNotFound, processingFailed };

  // "Download failed: " + detail.
  static TTSError downloadFailed(const std::string& detail);
  // "Model " + detail + " is corrupted".
  static TTSError corruptedModel(const std::string& detail);
  // "Model " + detail + " not found".
  static TTSError modelNotFound(const std::string& detail);
  // "Processing failed: " + detail.
  static TTSError processingFailed(const std::string& detail);

  Kind kind() const { return kind_; }
  const std::string& detail() const { return detail_; }

private:
  TTSError(Kind kind, const std::string& description, std::string detail)
      : std::runtime_error(description), kind_(kind), detail_(std::move(detail)) {}
  Kind kind_;
  std::string detail_;
};

}  // namespace tessaro

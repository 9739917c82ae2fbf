#pragma once
// The PocketTTS voice's error. It has the cases and texts of TTSError but is a
// type of its own: catching one never catches the other. what() is the exact
// text shown to callers.

#include <stdexcept>
#include <string>

namespace tessaro {

class PocketTTSError : public std::runtime_error {
public:
  enum class Kind { downloadFailed, corruptedModel, modelNotFound, processingFailed };

  // "Download failed: " + detail.
  static PocketTTSError downloadFailed(const std::string& detail);
  // "Model " + detail + " is corrupted".
  static PocketTTSError corruptedModel(const std::string& detail);
  // "Model " + detail + " not found".
  static PocketTTSError modelNotFound(const std::string& detail);
  // "Processing failed: " + detail.
  static PocketTTSError processingFailed(const std::string& detail);

  Kind kind() const { return kind_; }
  const std::string& detail() const { return detail_; }

private:
  PocketTTSError(Kind kind, const std::string& description, std::string detail)
      : std::runtime_error(description), kind_(kind), detail_(std::move(detail)) {}
  Kind kind_;
  std::string detail_;
};

}  // namespace tessaro

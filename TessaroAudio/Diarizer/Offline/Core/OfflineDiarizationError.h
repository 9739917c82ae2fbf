#pragma once
// The error of the offline diarization pipeline; what() is the user-facing
// description.

#include <stdexcept>
#include <string>

namespace tessaro {

class OfflineDiarizationError : public std::runtime_error {
public:
  enum class Kind { modelNotLoaded, invalidConfiguration, invalidBatchSize, processingFailed, exportFailed, noSpeechDetected };

  // "Model not loaded: " + text.
  static OfflineDiarizationError modelNotLoaded(const std::string& text);
  // "Invalid configuration: " + text.
  static OfflineDiarizationError invalidConfiguration(const std::string& text);
  // "Invalid batch size: " + text.
  static OfflineDiarizationError invalidBatchSize(const std::string& text);
  // "Processing failed: " + text.
  static OfflineDiarizationError processingFailed(const std::string& text);
  // "Failed to export data: " + text.
  static OfflineDiarizationError exportFailed(const std::string& text);
  // "No speech detected in audio".
  static OfflineDiarizationError noSpeechDetected();

  Kind kind() const { return kind_; }
  // The payload text; empty for noSpeechDetected.
  const std::string& text() const { return text_; }

  bool operator==(const OfflineDiarizationError& other) const { return kind_ == other.kind_ && text_ == other.text_; }

private:
  OfflineDiarizationError(Kind kind, std::string text, const std::string& description)
      : std::runtime_error(description), kind_(kind), text_(std::move(text)) {}
  Kind kind_;
  std::string text_;
};

}  // namespace tessaro

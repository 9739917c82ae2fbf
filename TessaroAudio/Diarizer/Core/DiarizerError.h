/*
 * Defines an exception type for diarization failures that carries a Kind tag next to its
 * std::runtime_error message. The constructor is private, so outside code gets new instances only
 * through the static factories.
 */
#pragma once
// The error of the diarization stack; what() is the user-facing description.

#include <stdexcept>
#include <string>

namespace tessaro {

class DiarizerError : public std::runtime_error {
public:
  enum class Kind {
    notInitialized,
    modelDownloadFailed,
    modelCompilationFailed,
    embeddingExtractionFailed,
    invalidAudioData,
    memoryAllocationFailed,
    invalidArrayBounds,
    processingFailed,
  };

  static DiarizerError notInitialized();
  static DiarizerError modelDownloadFailed();
  static DiarizerError modelCompilationFailed();
  static DiarizerError embeddingExtractionFailed();
  static DiarizerError invalidAudioData();
  static DiarizerError memoryAllocationFailed();
  static DiarizerError invalidArrayBounds();
  static DiarizerError processingFailed(const std::string& text);

  Kind kind() const { return kind_; }
  // The text of processingFailed; empty for the other cases.
  const std::string& text() const { return text_; }

  // Compares kind and text only. The what() description plays no part, so two errors of the same
  // kind and text are equal whatever their descriptions say.
  bool operator==(const DiarizerError& other) const { return kind_ == other.kind_ && text_ == other.text_; }

private:
  DiarizerError(Kind kind, std::string text, const std::string& description)
      : std::runtime_error(description), kind_(kind), text_(std::move(text)) {}
  Kind kind_;
  std::string text_;
};

}  // namespace tessaro

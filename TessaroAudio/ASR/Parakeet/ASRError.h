#pragma once
// The error every recognizer of the package throws. what() is the exact text
// the user sees.

#include <filesystem>
#include <stdexcept>
#include <string>

namespace tessaro {

class ASRError : public std::runtime_error {
public:
  enum class Kind {
    processingFailed,
    unsupportedPlatform,
    streamingConversionFailed,
    fileAccessFailed,
    encoderInstantiationFailed,
    notInitialized,
    invalidAudioData,
    modelLoadFailed,
    modelCompilationFailed,
  };

  // "ASR processing failed: " + message.
  static ASRError processingFailed(const std::string& message);
  // The message itself.
  static ASRError unsupportedPlatform(const std::string& message);
  // "Streaming audio conversion failed: " + the underlying error's description.
  static ASRError streamingConversionFailed(const std::string& underlying);
  // "Failed to access audio file at <path>: " + the underlying error's description.
  static ASRError fileAccessFailed(const std::filesystem::path& file, const std::string& underlying);
  static ASRError encoderInstantiationFailed(const std::string& message);
  static ASRError notInitialized();
  static ASRError invalidAudioData();
  static ASRError modelLoadFailed();
  static ASRError modelCompilationFailed();

  Kind kind() const { return kind_; }
  // The payload message of processingFailed, unsupportedPlatform and
  // encoderInstantiationFailed; empty otherwise.
  const std::string& message() const { return message_; }

private:
  ASRError(Kind kind, std::string description, std::string message = {})
      : std::runtime_error(description), kind_(kind), message_(std::move(message)) {}
  Kind kind_;
  std::string message_;
};

}  // namespace tessaro

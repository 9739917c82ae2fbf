#pragma once
// The errors of sliding-window recognition, each with its fixed message.

#include "TessaroAudio/Shared/AudioSource.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace tessaro {

class SlidingWindowAsrError : public std::runtime_error {
public:
  enum class Kind {
    streamAlreadyExists,
    audioBufferProcessingFailed,
    audioConversionFailed,
    modelProcessingFailed,
    invalidConfiguration,
    modelsNotLoaded,
    bufferOverflow,
  };

  // "A stream already exists for source: <source>".
  static SlidingWindowAsrError streamAlreadyExists(AudioSource source);
  // "Audio buffer processing failed: <description>".
  static SlidingWindowAsrError audioBufferProcessingFailed(const std::string& description);
  // "Audio conversion failed: <description>".
  static SlidingWindowAsrError audioConversionFailed(const std::string& description);
  // "Model processing failed: <description>".
  static SlidingWindowAsrError modelProcessingFailed(const std::string& description);
  // "Invalid configuration: <text>".
  static SlidingWindowAsrError invalidConfiguration(const std::string& text);
  static SlidingWindowAsrError modelsNotLoaded();
  static SlidingWindowAsrError bufferOverflow();

  Kind kind() const { return kind_; }
  // The carried text: the source's name, the underlying description or the
  // configuration text; empty for the cases without one.
  const std::string& detail() const { return detail_; }
  // The case name with its payload, as a log line writes the error.
  std::string debugText() const;

private:
  SlidingWindowAsrError(Kind kind, std::string detail, const std::string& message)
      : std::runtime_error(message), kind_(kind), detail_(std::move(detail)) {}
  Kind kind_;
  std::string detail_;
};

// "microphone", "system".
std::string_view audioSourceName(AudioSource source);

}  // namespace tessaro

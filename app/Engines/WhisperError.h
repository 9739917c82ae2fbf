#pragma once
// The error every failing operation of the Whisper engine reports. Its
// message is the text the failure notice shows.

#include <exception>
#include <string>

namespace tolvane {

class WhisperError : public std::exception {
public:
  enum class Kind {
    modelMissing,  // detail: the model file's path
    loadFailed,    // detail: the model file's path
    noAudio,
    decodeFailed,  // detail: whisper_full's result code, in decimal
  };

  static WhisperError modelMissing(const std::string& path);
  static WhisperError loadFailed(const std::string& path);
  static WhisperError noAudio();
  static WhisperError decodeFailed(int code);

  Kind kind() const { return kind_; }
  const std::string& detail() const { return detail_; }
  const char* what() const noexcept override { return message_.c_str(); }

private:
  WhisperError(Kind kind, std::string detail, std::string message);
  Kind kind_;
  std::string detail_;
  std::string message_;
};

}  // namespace tolvane

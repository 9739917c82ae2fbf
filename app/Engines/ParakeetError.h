#pragma once
// The error every failing operation of the Parakeet engine's model reports.
// Its message is the text the failure notice shows.

#include <exception>
#include <string>

namespace tolvane {

class ParakeetError : public std::exception {
public:
  enum class Kind {
    modelMissing,  // detail: the model file's path
    modelInvalid,  // detail: the model file's path
    loadFailed,    // detail: the model file's path
    decodeFailed,  // detail: parakeet_full's result code, in decimal
  };

  static ParakeetError modelMissing(const std::string& path);
  // `reason` says what is wrong with the file, e.g. "it is cut short".
  static ParakeetError modelInvalid(const std::string& path, const std::string& reason);
  static ParakeetError loadFailed(const std::string& path);
  static ParakeetError decodeFailed(int code);

  Kind kind() const { return kind_; }
  const std::string& detail() const { return detail_; }
  const char* what() const noexcept override { return message_.c_str(); }

private:
  ParakeetError(Kind kind, std::string detail, std::string message);
  Kind kind_;
  std::string detail_;
  std::string message_;
};

}  // namespace tolvane

/*
 * Declares the Dizezed error as a std::runtime_error that also carries a Kind, so code that
 * catches it can branch on kind() instead of parsing the message text.
 */
#pragma once
// The Dizezed voice's one error type. what() is the exact user-facing text.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace tessaro {

class InflectError : public std::runtime_error {
public:
  // There is one kind per static factory below.
  enum class Kind {
    downloadFailed,
    modelFileNotFound,
    corruptedModel,
    phonemizationFailed,
    inputProcessingFailed,
    durationOverflow,
    predictionFailed,
    notInitialized,
  };

  static InflectError downloadFailed(const std::string& detail);
  static InflectError modelFileNotFound(const std::string& fileName);
  static InflectError corruptedModel(const std::string& fileName, const std::string& underlying);
  static InflectError phonemizationFailed(const std::string& detail);
  static InflectError inputProcessingFailed(const std::string& detail);
  static InflectError durationOverflow(int64_t frames, int64_t maxFrames);
  static InflectError predictionFailed(const std::string& detail);
  static InflectError notInitialized();

  Kind kind() const { return kind_; }

private:
  // The constructor is private, so outside the class a factory is the only way to build one, and
  // each error carries the wording its kind expects.
  InflectError(Kind kind, const std::string& description) : std::runtime_error(description), kind_(kind) {}
  Kind kind_;
};

}  // namespace tessaro

#pragma once
// Failures of the LS-EEND model, its feature provider and its diarizer.
// what() is the case's message ("LS-EEND diarizer not initialized" for the
// case without one).

#include <stdexcept>
#include <string>

namespace tessaro {

class LSEENDError : public std::runtime_error {
public:
  enum class Kind { initializationFailed, inferenceFailed, invalidInputSize, notInitialized };

  static LSEENDError initializationFailed(const std::string& message) {
    return {Kind::initializationFailed, message};
  }
  static LSEENDError inferenceFailed(const std::string& message) { return {Kind::inferenceFailed, message}; }
  static LSEENDError invalidInputSize(const std::string& message) { return {Kind::invalidInputSize, message}; }
  static LSEENDError notInitialized() { return {Kind::notInitialized, "LS-EEND diarizer not initialized"}; }

  Kind kind() const { return kind_; }

private:
  LSEENDError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
  Kind kind_;
};

}  // namespace tessaro

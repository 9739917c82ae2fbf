#pragma once
// Failures of the clean-up pass. They never reach the user: the dictation
// keeps the recognized text, so the messages are for developers and logs.

#include <stdexcept>
#include <string>

namespace tolvane {

class CleanupError : public std::runtime_error {
public:
  enum class Kind {
    loadFailed,        // no handle, or the model did not load (detail: the bridge's message)
    generationFailed,  // the completion failed (detail: the bridge's message)
    modelMissing,      // no model file on disk
    emptyOutput,       // nothing left of the answer; also an over-budget prompt or a vanished engine
  };

  static CleanupError loadFailed(std::string detail) { return {Kind::loadFailed, std::move(detail)}; }
  static CleanupError generationFailed(std::string detail) { return {Kind::generationFailed, std::move(detail)}; }
  static CleanupError modelMissing() { return {Kind::modelMissing, {}}; }
  static CleanupError emptyOutput() { return {Kind::emptyOutput, {}}; }

  Kind kind() const { return kind_; }
  const std::string& detail() const { return detail_; }

private:
  CleanupError(Kind kind, std::string detail);

  Kind kind_;
  std::string detail_;
};

}  // namespace tolvane

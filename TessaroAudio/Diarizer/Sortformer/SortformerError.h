/*
 * Exception type of the Sortformer diarizers. A private constructor is reached only through one
 * named factory per kind, and the description is built once when the error is made. Callers can
 * branch on kind() and log errorDescription() or what(), which return the same stored text.
 */
#pragma once
// Failures of the Sortformer diarizers. what() is the fixed English
// description followed by the detail, when the case carries one.

#include <exception>
#include <string>

namespace tessaro {

class SortformerError : public std::exception {
public:
  enum class Kind {
    modelLoadFailed,
    preprocessorFailed,
    inferenceFailed,
    invalidState,
    configurationError,
    insufficientChunkLength,
    insufficientPredsLength,
    notInitialized,
    invalidAudioData,
  };

  static SortformerError modelLoadFailed(std::string message) { return {Kind::modelLoadFailed, std::move(message)}; }
  static SortformerError preprocessorFailed(std::string message) {
    return {Kind::preprocessorFailed, std::move(message)};
  }
  static SortformerError inferenceFailed(std::string message) { return {Kind::inferenceFailed, std::move(message)}; }
  static SortformerError invalidState(std::string message) { return {Kind::invalidState, std::move(message)}; }
  static SortformerError configurationError(std::string message) {
    return {Kind::configurationError, std::move(message)};
  }
  static SortformerError insufficientChunkLength(std::string message) {
    return {Kind::insufficientChunkLength, std::move(message)};
  }
  static SortformerError insufficientPredsLength(std::string message) {
    return {Kind::insufficientPredsLength, std::move(message)};
  }
  // These two kinds ignore any detail, so their message() is empty and their description is a
  // complete sentence.
  static SortformerError notInitialized() { return {Kind::notInitialized, {}}; }
  static SortformerError invalidAudioData() { return {Kind::invalidAudioData, {}}; }

  Kind kind() const { return kind_; }
  // The case's detail; empty for the two cases without one.
  const std::string& message() const { return message_; }
  const std::string& errorDescription() const { return description_; }
  // The pointer stays valid as long as this error object does, since it points into description_,
  // which is never changed after construction.
  const char* what() const noexcept override { return description_.c_str(); }

private:
  // Private so every error is made through a factory; the factories' braced returns may call it
  // because they are members.
  SortformerError(Kind kind, std::string message);

  Kind kind_;
  std::string message_;
  std::string description_;
};

}  // namespace tessaro

/*
 * Declares one factory per Kind. The constructor is private, so the factories are the only way to
 * build an instance, and each instance's kind and message always agree. Callers branch on kind()
 * instead of parsing what().
 */
#pragma once
// The StyleTTS2 voice's one error type. what() is the exact user-facing text.

#include <stdexcept>
#include <string>

namespace tessaro {

class StyleTTS2Error : public std::runtime_error {
public:
  // One case per factory, named alike.
  enum class Kind {
    modelFileNotFound,
    corruptedModel,
    downloadFailed,
    unsupportedReferenceAudio,
    textTooLong,
    noBucketAvailable,
    phonemizationFailed,
    inferenceFailed,
    invalidTensorShape,
    notInitialized,
  };

  static StyleTTS2Error modelFileNotFound(const std::string& name);
  static StyleTTS2Error corruptedModel(const std::string& name, const std::string& underlying);
  static StyleTTS2Error downloadFailed(const std::string& detail);
  static StyleTTS2Error unsupportedReferenceAudio(const std::string& detail);
  // maxLength is printed exactly as passed; it is not read from the bucket list.
  static StyleTTS2Error textTooLong(long long tokenCount, long long maxLength);
  // The message names the largest bucket of StyleTTS2Constants::bucketTokenSizes.
  static StyleTTS2Error noBucketAvailable(long long tokenCount);
  static StyleTTS2Error phonemizationFailed(const std::string& detail);
  static StyleTTS2Error inferenceFailed(const std::string& stage, const std::string& underlying);
  // expected and got are free text and are inserted as written.
  static StyleTTS2Error invalidTensorShape(const std::string& stage, const std::string& expected, const std::string& got);
  static StyleTTS2Error notInitialized();

  Kind kind() const { return kind_; }

private:
  // Only the kind and the message are kept; unlike TTSError, there is no separate detail field.
  StyleTTS2Error(Kind kind, const std::string& description) : std::runtime_error(description), kind_(kind) {}
  Kind kind_;
};

}  // namespace tessaro

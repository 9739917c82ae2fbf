/*
 * Carries a Kind alongside the message, so callers can branch on kind() without parsing text. The
 * constructor is private, so only the static factories create instances, and each Kind is always
 * paired with its matching message prefix. Both the kind and the message are fixed at
 * construction.
 */
#pragma once
// The Supertonic-3 voice's one error type. what() is the exact user-facing text.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessaro {

class Supertonic3Error : public std::runtime_error {
public:
  // There is one value per factory, each with the same name. A new kind needs a matching factory
  // in the source file.
  enum class Kind {
    modelFileNotFound,
    corruptedModel,
    downloadFailed,
    unsupportedLanguage,
    voiceStyleLoadFailed,
    voiceStyleShapeMismatch,
    unicodeIndexerLoadFailed,
    configLoadFailed,
    textTooLong,
    inferenceFailed,
    invalidTensorShape,
    notInitialized,
    emptyText,
  };

  static Supertonic3Error modelFileNotFound(const std::string& fileName);
  static Supertonic3Error corruptedModel(const std::string& fileName, const std::string& underlying);
  static Supertonic3Error downloadFailed(const std::string& detail);
  // The message lists every available language code.
  static Supertonic3Error unsupportedLanguage(const std::string& code);
  static Supertonic3Error voiceStyleLoadFailed(const std::string& path, const std::string& underlying);
  static Supertonic3Error voiceStyleShapeMismatch(const std::string& component, const std::vector<int64_t>& expected,
                                                  const std::vector<int64_t>& got);
  static Supertonic3Error unicodeIndexerLoadFailed(const std::string& detail);
  static Supertonic3Error configLoadFailed(const std::string& detail);
  static Supertonic3Error textTooLong(int64_t charCount, int64_t maxLength);
  static Supertonic3Error inferenceFailed(const std::string& stage, const std::string& underlying);
  static Supertonic3Error invalidTensorShape(const std::string& stage, const std::string& expected,
                                             const std::string& got);
  static Supertonic3Error notInitialized();
  static Supertonic3Error emptyText();

  Kind kind() const { return kind_; }

private:
  // std::runtime_error keeps its own copy of the description, so the caller's string need not
  // outlive the error.
  Supertonic3Error(Kind kind, const std::string& description) : std::runtime_error(description), kind_(kind) {}
  // Set only by the constructor and never changed afterwards.
  Kind kind_;
};

}  // namespace tessaro

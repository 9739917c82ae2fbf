/*
 * Each factory pairs one Kind with its fixed prefix. what() then gives the full message, while
 * kind() and detail() let callers branch on the case and reuse the detail without parsing the
 * text.
 */
#pragma once
// The error of the Cohere recognizer: a fixed prefix per case followed by
// the detail ("Decoding failed: Decoder output missing 'logits'").

#include <stdexcept>
#include <string>

namespace tessaro {

class CohereAsrError : public std::runtime_error {
public:
  enum class Kind { modelNotFound, encodingFailed, decodingFailed, invalidInput, generationFailed };

  static CohereAsrError modelNotFound(const std::string& detail) { return {Kind::modelNotFound, "Model not found: ", detail}; }
  static CohereAsrError encodingFailed(const std::string& detail) { return {Kind::encodingFailed, "Encoding failed: ", detail}; }
  static CohereAsrError decodingFailed(const std::string& detail) { return {Kind::decodingFailed, "Decoding failed: ", detail}; }
  static CohereAsrError invalidInput(const std::string& detail) { return {Kind::invalidInput, "Invalid input: ", detail}; }
  static CohereAsrError generationFailed(const std::string& detail) {
    return {Kind::generationFailed, "Generation failed: ", detail};
  }

  Kind kind() const { return kind_; }
  const std::string& detail() const { return detail_; }

private:
  // The constructor is private, so the five factories are the only way to build an error, and a
  // kind and its prefix can never disagree.
  CohereAsrError(Kind kind, const std::string& prefix, std::string detail)
      : std::runtime_error(prefix + detail), kind_(kind), detail_(std::move(detail)) {}
  Kind kind_;
  std::string detail_;
};

}  // namespace tessaro

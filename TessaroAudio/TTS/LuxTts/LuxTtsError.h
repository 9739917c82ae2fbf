#pragma once
// The LuxTTS voice's one error type. what() is the exact user-facing text;
// failures of other components arrive wrapped in a case carrying their text.

#include <stdexcept>
#include <string>

namespace tessaro {

class LuxTtsError : public std::runtime_error {
public:
  enum class Kind {
    downloadFailed,
    modelFileNotFound,
    corruptedModel,
    tokenizerFailed,
    invalidPromptAudio,
    inputTooLong,
    degenerateDuration,
    inferenceFailed,
    notInitialized,
  };

  // "LuxTTS model download failed: " + detail.
  static LuxTtsError downloadFailed(const std::string& detail);
  // "LuxTTS model file not found: " + file name.
  static LuxTtsError modelFileNotFound(const std::string& fileName);
  // "LuxTTS model " + file name + " failed to load: " + underlying.
  static LuxTtsError corruptedModel(const std::string& fileName, const std::string& underlying);
  // "LuxTTS tokenizer failure: " + detail.
  static LuxTtsError tokenizerFailed(const std::string& detail);
  // "LuxTTS prompt audio invalid: " + detail.
  static LuxTtsError invalidPromptAudio(const std::string& detail);
  // "LuxTTS input exceeds the fixed CoreML shape bucket: " + detail.
  static LuxTtsError inputTooLong(const std::string& detail);
  // Fewer frames than tokens: every frame would land on the pad slot.
  static LuxTtsError degenerateDuration(int featuresLength, int tokensCount);
  // "LuxTTS inference failed at " + stage + ": " + underlying.
  static LuxTtsError inferenceFailed(const std::string& stage, const std::string& underlying);
  // "LuxTTS is not initialized. Call initialize() first."
  static LuxTtsError notInitialized();

  Kind kind() const { return kind_; }

private:
  LuxTtsError(Kind kind, const std::string& description) : std::runtime_error(description), kind_(kind) {}
  Kind kind_;
};

}  // namespace tessaro

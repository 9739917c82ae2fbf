#pragma once
// English word phonemes from the system's espeak-ng library ("en-us", IPA):
// one symbol per character, with tie bars, blanks and language-switch marks
// dropped. The library is not reentrant, so one process-wide instance serves
// every caller behind a mutex.

#include "TessaroAudio/TTS/G2P/WordPhonemizer.h"

#include <mutex>

namespace tessaro {

class EspeakPhonemizer final : public WordPhonemizer {
public:
  static EspeakPhonemizer& shared();

  // Nothing for a word without phonemes or when the library cannot start
  // (its data missing); never throws.
  std::optional<std::vector<std::string>> phonemize(const std::string& word) override;

private:
  EspeakPhonemizer() = default;
  bool start();

  std::mutex mutex_;
  bool attempted_ = false;
  bool ready_ = false;
};

// The default neural fall-back of the English phonemizers: the shared neural
// model first, then espeak-ng when the model has no answer or cannot load
// its assets. The model's prediction failures pass on.
class EnglishFallbackPhonemizer final : public WordPhonemizer {
public:
  static EnglishFallbackPhonemizer& shared();
  EnglishFallbackPhonemizer(WordPhonemizer& model, WordPhonemizer& espeak) : model_(model), espeak_(espeak) {}
  std::optional<std::vector<std::string>> phonemize(const std::string& word) override;

private:
  WordPhonemizer& model_;
  WordPhonemizer& espeak_;
};

}  // namespace tessaro
